#!/usr/bin/python3
# Reads JSON lines from standard input as a script would (json.loads) and
# writes back the bytes they stand for, each value ended by a NUL byte:
# a string as its bytes (encoded with surrogate escapes, so that a name
# that is not UTF-8 comes back byte for byte), an object as its path,
# status, revision, locker, reason and lock revision in that order,
# "(null)" for null.
import json
import sys

FIELDS = ("path", "status", "revision", "locker", "reason", "lock_revision")


def encoded(value):
    if value is None:
        return b"(null)"
    return value.encode("utf-8", "surrogateescape")


for line in sys.stdin.buffer.read().split(b"\n"):
    if not line:
        continue
    value = json.loads(line.decode("utf-8"))
    values = [value[field] for field in FIELDS] if isinstance(value, dict) else [value]
    for item in values:
        sys.stdout.buffer.write(encoded(item) + b"\0")
