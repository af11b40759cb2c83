#!/usr/bin/python3
# Reads Kestrow's file list as a screen reader does, through the
# accessibility bus: starts the program on a directory, finds its table and
# prints what the table says, one fact per line:
#   role <role>, rows <n>, columns <n>, header <column> <text>,
#   cell <row> <column> <text>, selected <key> <rows...>
# after pressing Down, End, Home and the letter given, with the table
# focused; then, after each of two clicks on the Name heading through its
# action, sorted <click> <names of the rows...> and selected <click> <rows...>.
# Usage: read_file_list.py PROGRAM DIRECTORY LETTER
import os
import subprocess
import sys
import time

import pyatspi


def wait_for(value, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        found = value()
        if found:
            return found
        time.sleep(0.1)
    return None


def find_role(node, roles):
    try:
        if node.getRoleName() in roles:
            return node
        for i in range(node.childCount):
            found = find_role(node.getChildAtIndex(i), roles)
            if found:
                return found
    except Exception:
        pass
    return None


def application_of(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except Exception:
            pass
    return None


def press(keysym):
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)


def start(program, directory):
    environment = dict(os.environ, GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0")
    return subprocess.Popen([program, directory], env=environment)


def stop(child):
    """Ends the program as a logout does, and kills it when it will not end.
    What it started (ssh, sudo, the agent, an askpass window) shares this
    reader's process group, which the test stops once the reader ends."""
    if child.poll() is None:
        child.terminate()
    try:
        child.wait(timeout=15)
    except subprocess.TimeoutExpired:
        child.kill()
        child.wait(timeout=15)


def application_and_table(child):
    """The started program on the accessibility bus, and its file list."""
    application = wait_for(lambda: application_of(child.pid), 60)
    if application is None:
        sys.exit("the program never appeared on the accessibility bus")
    table = wait_for(lambda: find_role(application, ("table", "tree table")))
    if table is None:
        sys.exit("the program shows no table")
    return application, table


def main():
    program, directory, letter = sys.argv[1:4]
    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        cells = table.queryTable()
        print("role", table.getRoleName())
        print("rows", cells.nRows)
        print("columns", cells.nColumns)
        for column in range(cells.nColumns):
            header = cells.getColumnHeader(column)
            print("header", column, header.name if header else "")
        for row in range(cells.nRows):
            for column in range(cells.nColumns):
                print("cell", row, column, cells.getAccessibleAt(row, column).name)

        table.queryComponent().grabFocus()
        wait_for(lambda: table.getState().contains(pyatspi.STATE_FOCUSED), 5)
        # A list that selects several rows starts with none: the first
        # arrow key selects the first row.
        keys = (("Down", 0xFF54), ("End", 0xFF57), ("Home", 0xFF50), (letter, ord(letter)))
        for name, keysym in keys:
            before = list(cells.getSelectedRows())
            press(keysym)
            wait_for(lambda: list(cells.getSelectedRows()) != before, 5)
            print("selected", name, *cells.getSelectedRows())

        def names():
            return [cells.getAccessibleAt(row, 0).name for row in range(cells.nRows)]

        heading = cells.getColumnHeader(0).queryAction()
        for click in (1, 2):
            before = names()
            heading.doAction(0)
            wait_for(lambda: names() != before, 5)
            print("sorted", click, *names())
            print("selected", click, *cells.getSelectedRows())
        sys.stdout.flush()
    finally:
        stop(child)


if __name__ == "__main__":
    main()
