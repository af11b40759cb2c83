#!/usr/bin/python3
# Reads what GTK itself draws in the check-in dialog and in the folder
# chooser, through the accessibility bus, in the language the environment
# names: starts the program on DIRECTORY (whose first file is changed),
# opens the check-in dialog with Alt and its key and prints its buttons, then, in a
# fresh run, presses the path row's browse button and prints the chooser's
# buttons and the names of its other nodes, one fact per line:
#   window <which> <title>
#   button <which> <accessible name>
#   text <which> <accessible name of any other named node>
#   missing <which>
# Usage: read_gtk_texts.py PROGRAM DIRECTORY BROWSE_BUTTON_NAME CHECK_IN_KEY
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_and_table, start, stop, wait_for  # noqa: E402
from walk_windows import ALT, key, pump, select_row  # noqa: E402

SPACE = 0x20


def nodes(node, found):
    try:
        found.append(node)
        for i in range(node.childCount):
            nodes(node.getChildAtIndex(i), found)
    except Exception:
        pass
    return found


def other_window(application, roles):
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        try:
            if window is not None and window.getRoleName() in roles and window.name != "Kestrow":
                return window
        except Exception:
            pass
    return None


def report(which, window):
    if window is None:
        print("missing", which)
        return
    print("window", which, window.name)
    for node in nodes(window, []):
        try:
            name = (node.name or "").replace("\n", "\\n")
            if not name:
                continue
            role = node.getRoleName()
            print("button" if role in ("push button", "toggle button") else "text", which, name)
        except Exception:
            pass
    sys.stdout.flush()


def main():
    program, directory, browse, checkin_key = sys.argv[1:5]

    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        select_row(table, 0)
        key(ord(checkin_key), ALT)
        report("checkin", wait_for(lambda: other_window(application, ("dialog", "frame")), 10))
    finally:
        stop(child)

    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        button = wait_for(lambda: next((n for n in nodes(application, [])
                                        if n.getRoleName() == "push button"
                                        and n.name == browse), None), 10)
        if button is None:
            print("missing browse")
            return
        # The keyboard, not the click action: a modal loop run from within
        # the bridge's own call would keep the bridge from answering.
        button.queryComponent().grabFocus()
        pump()
        key(SPACE)
        report("chooser", wait_for(lambda: other_window(application, ("file chooser", "dialog")),
                                   10))
    finally:
        stop(child)


if __name__ == "__main__":
    main()
