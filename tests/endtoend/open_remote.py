#!/usr/bin/python3
# Opens a folder elsewhere (on another machine, or as root through sudo)
# in Kestrow's window as a screen-reader user does, through the
# accessibility bus: starts the program on ADDRESS with KESTROW_SSH set to
# SSH_COMMAND, and for each of the answers (separated by commas) finds the
# question ssh or sudo asks in the window Kestrow asks it in, types the
# answer into its field and presses OK (or, for the answer --cancel,
# presses Cancel); then prints what the main window shows, one fact per
# line:
#   title <the question window's title>, question <its text>,
#   field <role> <name> (for each question),
#   cell <row> <the name of the file listed there>, label <a label's text>,
#   message <the text of a message box> (which is answered OK),
#   window <the main window's title>, exit <status after SIGTERM>
# EXPECT says what comes of the answers: rows, or a message; or save:NAME,
# rows, after which the file NAME is compared from the keyboard (Enter on
# its row), its first change copied to the right and saved, the window
# printing:
#   compared <the comparison window's title>, edited <its title then>,
#   saved <its title after Save>, status <the status NAME's row reads>
# Usage: open_remote.py PROGRAM ANSWERS EXPECT SSH_COMMAND ADDRESS
import os
import signal
import subprocess
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_of, find_role, stop, wait_for  # noqa: E402
from read_history import labels, named  # noqa: E402
from walk_windows import key, pump, select_row, titled  # noqa: E402


TITLE = "Kestrow: a question before connecting"
RETURN = 0xFF0D


def question_window():
    """The window that asks ssh's question, in whichever program it runs."""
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


def main_window(application):
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        try:
            if window is not None and window.getRoleName() == "frame":
                return window
        except Exception:
            pass
    return None


def answer(window, text):
    print("title", window.name)
    print("question", " ".join(" ".join(labels(window, [])).split()))
    field = wait_for(lambda: find_role(window, ("text", "password text")), 10)
    if field is None:
        sys.exit("the window has no field for the answer")
    print("field", field.getRoleName(), " ".join(field.name.split()))
    field.queryComponent().grabFocus()
    pump()
    cancel = text == "--cancel"
    if not cancel:
        field.queryEditableText().setTextContents(text)
        pump()
    button = named(window, "push button", "Cancel" if cancel else "OK")
    if button is None:
        sys.exit("the window has no such button")
    button.queryAction().doAction(0)


def listed_names(application):
    table = find_role(application, ("table", "tree table"))
    if table is None:
        return None
    cells = table.queryTable()
    names = [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]
    return names or None


def enabled_button(window, name):
    button = named(window, "push button", name)
    if button is not None and button.getState().contains(pyatspi.STATE_SENSITIVE):
        return button
    return None


def press_button(window, name):
    button = wait_for(lambda: enabled_button(window, name), 10)
    if button is None:
        sys.exit("the comparison window has no " + name + " button to press")
    button.queryAction().doAction(0)
    pump()


def row_status(application, name):
    """A cell of the row called name that says its status, once it is one."""
    cells = find_role(application, ("table", "tree table")).queryTable()
    for row in range(cells.nRows):
        if cells.getAccessibleAt(row, 0).name == name:
            for column in range(1, cells.nColumns):
                text = cells.getAccessibleAt(row, column).name
                if text in ("Unmodified", "Locally changed"):
                    return text
    return None


def message_box(application):
    """A message box, not the window that says what the program waits for."""
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        try:
            if window is not None and window.getRoleName() == "alert":
                return window
        except Exception:
            pass
    return None


def title_of(window):
    """The window's title as it is now: the bus's news of it taken first."""
    pump(0.05)
    return window.name or ""


def compare_and_save(application, names, name):
    if name not in names:
        sys.exit(name + " is not listed")
    select_row(find_role(application, ("table", "tree table")), names.index(name))
    key(RETURN)
    window = wait_for(lambda: titled(application, name + ": "), 60)
    if window is None:
        sys.exit("no comparison window opened")
    print("compared", window.name)
    press_button(window, "Copy change to the right")
    wait_for(lambda: title_of(window).startswith("*"), 10)
    print("edited", title_of(window))
    press_button(window, "Save")
    message = wait_for(lambda: message_box(application) or
                       (not title_of(window).startswith("*") and window), 60)
    if message is not None and message is not window:
        sys.exit("saving said: " + " ".join(" ".join(labels(message, [])).split()))
    print("saved", title_of(window))
    print("status", wait_for(lambda: row_status(application, name) == "Unmodified" and
                             "Unmodified", 30) or row_status(application, name))


def main():
    program, answers, expect, ssh_command, address = sys.argv[1:6]
    environment = dict(os.environ, GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0",
                       KESTROW_SSH=ssh_command)
    child = subprocess.Popen([program, address], env=environment)
    try:
        application = wait_for(lambda: application_of(child.pid), 60)
        if application is None:
            sys.exit("the program never appeared on the accessibility bus")
        for text in answers.split(","):
            window = wait_for(question_window, 60)
            if window is None:
                sys.exit("no window asked the question")
            answer(window, text)
            # Each question is a program of its own, which ends with its answer.
            wait_for(lambda: question_window() is None, 30)
        if expect == "rows" or expect.startswith("save:"):
            names = wait_for(lambda: listed_names(application), 60) or []
            for row, name in enumerate(names):
                print("cell", row, name)
            shown = wait_for(lambda: main_window(application), 10)
            for label in labels(shown, []) if shown is not None else []:
                print("label", " ".join(label.split()))
            if expect.startswith("save:"):
                compare_and_save(application, names, expect[len("save:"):])
        else:
            message = wait_for(lambda: titled(application, None), 60)
            if message is None:
                sys.exit("no message told why")
            print("message", " ".join(" ".join(labels(message, [])).split()))
            ok = named(message, "push button", "OK")
            if ok is None:
                sys.exit("the message has no OK button")
            ok.queryAction().doAction(0)
            pump()
        shown = wait_for(lambda: main_window(application), 10)
        print("window", shown.name if shown is not None else "missing")
        sys.stdout.flush()
        child.send_signal(signal.SIGTERM)
        print("exit", child.wait(timeout=15))
    finally:
        stop(child)


if __name__ == "__main__":
    main()
