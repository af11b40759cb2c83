#!/usr/bin/python3
# Reads Kestrow's comparison window as a screen reader does, through the
# accessibility bus: starts the program on a directory whose only file is
# locally changed, presses Home and Enter in the file list (which compares
# a changed file) and prints what the window that opens says, one fact per
# line:
#   window <title>, pane <name> <text, line feeds written as \n>,
#   editable <name> yes|no, described <name>: <description>,
#   label <text>, button <name>|enabled or disabled|<description>
# Usage: read_comparison.py PROGRAM DIRECTORY
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_and_table, press, start, stop, wait_for  # noqa: E402


def find_all(node, role, found):
    try:
        if node.getRoleName() == role:
            found.append(node)
        for i in range(node.childCount):
            find_all(node.getChildAtIndex(i), role, found)
    except Exception:
        pass
    return found


def comparison_window(application):
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        if window is not None and ": " in (window.name or ""):
            return window
    return None


def main():
    program, directory = sys.argv[1:3]
    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        table.queryComponent().grabFocus()
        wait_for(lambda: table.getState().contains(pyatspi.STATE_FOCUSED), 5)
        press(0xFF50)  # Home
        wait_for(lambda: list(table.queryTable().getSelectedRows()) == [0], 5)
        press(0xFF0D)  # Return
        window = wait_for(lambda: comparison_window(application))
        if window is None:
            sys.exit("no comparison window opened")
        print("window", window.name)
        panes = wait_for(lambda: [p for p in find_all(window, "text", [])
                                  if p.queryText().characterCount > 0])
        for pane in panes or []:
            text = pane.queryText().getText(0, -1)
            print("pane", pane.name, text.replace("\n", "\\n"))
            editable = pane.getState().contains(pyatspi.STATE_EDITABLE)
            print("editable", pane.name, "yes" if editable else "no")
            print("described", pane.name + ":", pane.description)
        for label in find_all(window, "label", []):
            print("label", label.name)
        for button in find_all(window, "push button", []):
            enabled = button.getState().contains(pyatspi.STATE_SENSITIVE)
            print("button", "|".join([button.name, "enabled" if enabled else "disabled",
                                      button.description]))
        sys.stdout.flush()
    finally:
        stop(child)


if __name__ == "__main__":
    main()
