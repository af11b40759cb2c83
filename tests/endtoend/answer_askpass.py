#!/usr/bin/python3
# Answers ssh's question in Kestrow's window as a screen-reader user does,
# through the accessibility bus: runs the connecting program (a folder
# listed over ssh as the window lists it, Kestrow its askpass program),
# finds the question's window, types the answer into its field, presses
# OK (or, for the answer --cancel, presses Cancel), and prints one fact per
# line:
#   title <title>, question <the window's text>, field <role> <name>,
#   exit <the connecting program's exit status>, then each line it wrote
# Usage: answer_askpass.py PROGRAM ANSWER CONNECT SSH_COMMAND HOST:/PATH
import os
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import find_role, wait_for  # noqa: E402
from read_history import labels, named  # noqa: E402
from walk_windows import pump  # noqa: E402

TITLE = "Kestrow: a question before connecting"


def question_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        try:
            for j in range(application.childCount):
                window = application.getChildAtIndex(j)
                if window.name == TITLE:
                    return window
        except Exception:
            pass
    return None


def main():
    program, answer, connect, ssh_command, address = sys.argv[1:6]
    environment = dict(os.environ, GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0")
    connecting = subprocess.Popen([connect, program, ssh_command, address], env=environment,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT)
    try:
        window = wait_for(question_window, 60)
        if window is None:
            sys.exit("no window asked the question")
        print("title", window.name)
        print("question", " ".join(" ".join(labels(window, [])).split()))
        field = wait_for(lambda: find_role(window, ("text", "password text")), 10)
        if field is None:
            sys.exit("the window has no field for the answer")
        print("field", field.getRoleName(), " ".join(field.name.split()))
        field.queryComponent().grabFocus()
        pump()
        cancel = answer == "--cancel"
        if not cancel:
            field.queryEditableText().setTextContents(answer)
            pump()
        button = named(window, "push button", "Cancel" if cancel else "OK")
        if button is None:
            sys.exit("the window has no such button")
        button.queryAction().doAction(0)
        output, _ = connecting.communicate(timeout=90)
        print("exit", connecting.returncode)
        print(output.decode(errors="replace"), end="")
    finally:
        if connecting.poll() is None:
            connecting.kill()


if __name__ == "__main__":
    main()
