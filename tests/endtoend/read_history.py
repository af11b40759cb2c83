#!/usr/bin/python3
# Reads Kestrow's history window as a screen reader does, through the
# accessibility bus: starts the program on a directory of one file with a
# history, selects it, opens its history from the keyboard (Alt+H), finds
# the table named Revisions and prints what it says, one fact per line:
#   role <role>, rows <n>, columns <n>, header <column> <text>,
#   cell <row> <column> <text>
# then, after typing the search text given into the field named Search:
#   found <rows>, count <the count's label>, found-cell <row> <column> <text>
# Usage: read_history.py PROGRAM DIRECTORY SEARCH
import os
import sys

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_and_table, find_role, start, stop, wait_for  # noqa: E402
from walk_windows import ALT, DOWN, key, pump, titled  # noqa: E402


def named(node, role, name):
    """The first node below node of the role and with the name."""
    try:
        if node.getRoleName() == role and node.name == name:
            return node
        for i in range(node.childCount):
            found = named(node.getChildAtIndex(i), role, name)
            if found:
                return found
    except Exception:
        pass
    return None


def labels(node, found):
    try:
        if node.getRoleName() == "label":
            found.append(node.name)
        for i in range(node.childCount):
            labels(node.getChildAtIndex(i), found)
    except Exception:
        pass
    return found


def print_cells(prefix, cells):
    for row in range(cells.nRows):
        for column in range(cells.nColumns):
            print(prefix, row, column, cells.getAccessibleAt(row, column).name)


def main():
    program, directory, search = sys.argv[1:4]
    child = start(program, directory)
    try:
        application, files = application_and_table(child)
        files.queryComponent().grabFocus()
        pump()
        key(DOWN)
        wait_for(lambda: list(files.queryTable().getSelectedRows()) == [0], 5)
        key(ord("h"), ALT)
        window = wait_for(lambda: titled(application, "History"), 20)
        if window is None:
            sys.exit("the history did not open")
        table = wait_for(lambda: named(window, "table", "Revisions")
                         or named(window, "tree table", "Revisions"), 20)
        if table is None:
            sys.exit("the history shows no table named Revisions")
        cells = table.queryTable()
        print("role", table.getRoleName())
        print("rows", cells.nRows)
        print("columns", cells.nColumns)
        for column in range(cells.nColumns):
            header = cells.getColumnHeader(column)
            print("header", column, header.name if header else "")
        print_cells("cell", cells)

        field = named(window, "text", "Search")
        if field is None:
            sys.exit("the history has no field named Search")
        field.queryEditableText().setTextContents(search)
        wait_for(lambda: table.queryTable().nRows != cells.nRows, 5)
        cells = table.queryTable()
        print("found", cells.nRows)
        print_cells("found-cell", cells)
        for label in labels(window, []):
            if "revision" in label:
                print("count", label)
        sys.stdout.flush()
    finally:
        stop(child)


if __name__ == "__main__":
    main()
