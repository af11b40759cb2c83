#!/usr/bin/python3
# Reads how wide the main window draws each of its buttons, through the
# accessibility bus, against the width GTK itself gives a button of that
# label in this session's theme and language: starts the program on
# DIRECTORY, waits for its list, and prints one fact per line:
#   window <x> <width>
#   button <x> <width> <natural width> <accessible name>
# for every push button in sight.
# Usage: read_button_widths.py PROGRAM DIRECTORY
import sys
import time
import os

import gi

gi.require_version("Gtk", "3.0")
from gi.repository import Gtk  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pyatspi  # noqa: E402
from read_file_list import application_and_table, start, wait_for  # noqa: E402


def nodes(node, found):
    try:
        found.append(node)
        for i in range(node.childCount):
            nodes(node.getChildAtIndex(i), found)
    except Exception:
        pass
    return found


def natural_width(label):
    """The width GTK gives a button showing label, laid out on its own."""
    button = Gtk.Button.new_with_label(label)
    button.show()
    return button.get_preferred_width()[1]


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def main():
    program, directory = sys.argv[1:3]
    Gtk.init([])
    child = start(program, directory)
    try:
        application, table = application_and_table(child)
        window = wait_for(lambda: next((w for w in nodes(application, [])
                                        if w.getRoleName() == "frame"), None))
        # The rows are in: the window has laid itself out for them.
        wait_for(lambda: table.queryTable().nRows > 0)
        time.sleep(1)
        frame = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        print("window", frame.x, frame.width)
        for node in nodes(window, []):
            if node.getRoleName() != "push button" or not showing(node):
                continue
            extents = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            print("button", extents.x, extents.width, natural_width(node.name), node.name)
        sys.stdout.flush()
    finally:
        child.terminate()
        child.wait(20)


if __name__ == "__main__":
    main()
