#!/usr/bin/python3
# Answers ssh's question about an unknown host's key in Kestrow's window,
# as a screen-reader user does, through the accessibility bus: runs ssh
# with Kestrow as its askpass program, finds the question's window, types
# the answer into its field, presses OK, and prints one fact per line:
#   title <title>, question <the window's text>, field <role> <name>,
#   exit <ssh's exit status>, error <a line ssh wrote to standard error>
# Usage: answer_askpass.py PROGRAM SSH_CONFIG KNOWN_HOSTS ANSWER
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
    program, config, known_hosts, answer = sys.argv[1:5]
    environment = dict(os.environ, SSH_ASKPASS=program, SSH_ASKPASS_REQUIRE="force",
                       KESTROW_ASKPASS="1", GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0")
    ssh = subprocess.Popen(["ssh", "-F", config, "-o", "BatchMode=no",
                            "-o", "StrictHostKeyChecking=ask",
                            "-o", "UserKnownHostsFile=" + known_hosts, "kestrow-test", "true"],
                           env=environment, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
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
        field.queryEditableText().setTextContents(answer)
        pump()
        ok = named(window, "push button", "OK")
        if ok is None:
            sys.exit("the window has no OK button")
        ok.queryAction().doAction(0)
        _, errors = ssh.communicate(timeout=60)
        print("exit", ssh.returncode)
        for line in errors.decode(errors="replace").splitlines():
            print("error", line)
    finally:
        if ssh.poll() is None:
            ssh.kill()


if __name__ == "__main__":
    main()
