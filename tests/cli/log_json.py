#!/usr/bin/python3
# Reads the change sets kestrow-cli log --json wrote (standard input) as a
# script would (json.loads) and writes them back as bytes, each value ended
# by a NUL byte: a set's date, author, message and count of files, then
# each file's path and revision. Strings are encoded with surrogate
# escapes, so that a name that is not UTF-8 comes back byte for byte.
import json
import sys


def encoded(value):
    return value.encode("utf-8", "surrogateescape")


for line in sys.stdin.buffer.read().split(b"\n"):
    if not line:
        continue
    change = json.loads(line.decode("utf-8"))
    values = [change["date"], change["author"], change["message"], str(len(change["files"]))]
    for file in change["files"]:
        values += [file["path"], file["revision"]]
    for value in values:
        sys.stdout.buffer.write(encoded(value) + b"\0")
