#!/usr/bin/python3
# Ends the program with a signal while it asks a question: starts it on
# DIRECTORY (whose first file is locked and changed), selects that file,
# presses Ctrl+R so that the revert question shows, sends the signal named
# and prints how the program ended:
#   question <accessible name of the message box>   (or: missing question)
#   exit <status>                                    (or: alive, when it did not end)
# Usage: end_with_question.py PROGRAM DIRECTORY SIGNAL
import os
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_and_table, start, stop, wait_for  # noqa: E402
from walk_windows import CONTROL, key, select_row, titled  # noqa: E402


def main():
    program, directory, name = sys.argv[1:4]
    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        select_row(table, 0)
        key(ord("r"), CONTROL)
        question = wait_for(lambda: titled(application, None), 10)
        print("question", question.name if question is not None else "missing")
        sys.stdout.flush()
        child.send_signal(getattr(signal, name))
        try:
            print("exit", child.wait(timeout=15))
        except subprocess.TimeoutExpired:
            print("alive")
    finally:
        stop(child)


if __name__ == "__main__":
    main()
