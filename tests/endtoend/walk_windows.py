#!/usr/bin/python3
# Walks every window of Kestrow as a keyboard and screen-reader user does,
# through the accessibility bus: starts the program on a directory holding
# changed.txt (locally changed) and plain.txt (unmodified), opens each
# window from the keyboard and presses Tab round it, printing one fact per
# line:
#   window <name> <role> <title>
#   focus <name> <step> <role> <accessible name>
#   unvisited <name> <role> <accessible name>   (takes the focus, never reached)
#   stuck <name> <step> <role> <accessible name> (Tab left the focus where it was)
#   left <name> <step> <role> <accessible name>  (Tab took the focus out of the window)
#   round <name> <steps>                         (Tab came back to where it began)
#   missing <name> <window with the focus>       (the window did not open)
# Usage: walk_windows.py PROGRAM DIRECTORY
import os
import sys
import time

import pyatspi
from gi.repository import GLib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_and_table, press, start, stop, wait_for  # noqa: E402

TAB = 0xFF09
ESCAPE = 0xFF1B
HOME = 0xFF50
F2 = 0xFFBF
DOWN = 0xFF54
MAX_STEPS = 60


ALT = 1 << 3  # Mod1
CONTROL = 1 << 2

# The accessible that took the focus last, as the bus tells it.
last_focus = [None]


def on_focus(event):
    """A row's cell takes the focus for its table, which Tab leaves and reaches."""
    if not event.detail1:
        return
    node = event.source
    try:
        if node.getRoleName() == "table cell":
            node = node.parent
    except Exception:
        pass
    last_focus[0] = node


def pump(seconds=0.3):
    """Lets the bus deliver its events for a while."""
    context = GLib.MainContext.default()
    end = time.time() + seconds
    while time.time() < end:
        while context.iteration(False):
            pass
        time.sleep(0.02)


def key(keysym, modifiers=0):
    if modifiers:
        pyatspi.Registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_LOCKMODIFIERS)
    pyatspi.Registry.generateKeyboardEvent(keysym, None, pyatspi.KEY_SYM)
    if modifiers:
        pyatspi.Registry.generateKeyboardEvent(modifiers, None, pyatspi.KEY_UNLOCKMODIFIERS)
    pump()


def focusable(node, found):
    try:
        state = node.getState()
        if not state.contains(pyatspi.STATE_SHOWING):
            return found
        if (state.contains(pyatspi.STATE_FOCUSABLE) and state.contains(pyatspi.STATE_ENABLED)
                and node.getRoleName() not in ("table cell", "menu item", "list item",
                                               "table column header", "scroll pane")):
            found.append(node)
        for i in range(node.childCount):
            focusable(node.getChildAtIndex(i), found)
    except Exception:
        pass
    return found


def select_row(table, row):
    """Gives the list the keyboard and selects the row with the arrow keys."""
    table.queryComponent().grabFocus()
    pump()
    key(DOWN)  # the first key gives the list its cursor
    key(HOME)
    for _ in range(row):
        key(DOWN)
    wait_for(lambda: list(table.queryTable().getSelectedRows()) == [row], 5)


def window_of(node):
    try:
        while node is not None and node.getRoleName() not in ("frame", "dialog", "alert"):
            node = node.parent
    except Exception:
        return None
    return node


def moved_from(before, seconds=5.0):
    """The focus once it has left before, or before when it stays there:
    a loaded machine may deliver the focus event well after the key."""
    end = time.time() + seconds
    while last_focus[0] == before and time.time() < end:
        pump(0.1)
    return last_focus[0]


def one_line(text):
    return (text or "").replace("\n", "\\n")


def describe(node):
    try:
        return "%s %s" % (node.getRoleName().replace(" ", "_"), one_line(node.name))
    except Exception:
        return "gone"


def titled(application, title_part):
    """The window whose title holds title_part; for None, the message box."""
    for i in range(application.childCount):
        window = application.getChildAtIndex(i)
        try:
            if window is None:
                continue
            if title_part is None and window.getRoleName() in ("alert", "dialog"):
                return window
            if title_part is not None and title_part in (window.name or ""):
                return window
        except Exception:
            pass
    return None


def walk(application, name, title_part, opened):
    """Tabs round the window whose title holds title_part. A window that
    opened beside the main one has no keyboard without a window manager: it
    gets it through its first control, as a click would give it."""
    pump(1.0)
    window = wait_for(lambda: (lambda w: w if w is not None and (not opened or w.name != "Kestrow")
                               else None)(titled(application, title_part)), 10)
    if window is None:
        print("missing", name)
        return None
    if window_of(last_focus[0]) != window:
        controls = focusable(window, [])
        if controls:
            controls[0].queryComponent().grabFocus()
            pump(1.0)
    if window_of(last_focus[0]) != window:
        print("nofocus", name, describe(last_focus[0]))
        return None
    print("window", name, window.getRoleName().replace(" ", "_"), one_line(window.name))
    first = last_focus[0]
    visited = [first]
    print("focus", name, 0, describe(first))
    for step in range(1, MAX_STEPS):
        before = last_focus[0]
        key(TAB)
        now = moved_from(before)
        if now == before:
            print("stuck", name, step, describe(now))
            break
        if window_of(now) != window:
            print("left", name, step, describe(now))
            break
        if now == first:
            print("round", name, step)
            break
        print("focus", name, step, describe(now))
        visited.append(now)
    for node in focusable(window, []):
        # Of a group of radio buttons Tab reaches the chosen one; the
        # arrows move within the group.
        grouped = node.getRoleName() == "radio button" and any(
            other.getRoleName() == "radio button" and other.parent == node.parent
            for other in visited)
        if node not in visited and not grouped:
            print("unvisited", name, describe(node))
    sys.stdout.flush()
    return window


# Each window, opened from the main window with a key (a letter, or a key's
# keysym) while the row is selected (None: the main window itself), and a
# part of its title.
WINDOWS = (
    (0, "main", None, 0, "Kestrow"),
    (0, "checkin", "i", ALT, "Check in"),
    (0, "compare", "c", ALT, "changed.txt: "),
    (0, "history", "h", ALT, "History"),
    (0, "log", "l", ALT, "Log of "),
    (0, "annotate", "b", CONTROL, "Annotate"),
    (0, "tags", "t", ALT, "Tags"),
    (0, "settings", "s", ALT, "Settings"),
    (0, "message", "r", CONTROL, None),
    (1, "checkout", "o", ALT, "Check Out"),
    (0, "rename", F2, 0, "Rename"),
)


def main():
    program, directory = sys.argv[1:3]
    pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
    # A fresh run for each window: without a window manager, nothing gives
    # the main window the keyboard again once a window over it has closed.
    for row, name, keysym, modifiers, title in WINDOWS:
        child = start(program, directory)
        try:
            application, table = application_and_table(child)
            select_row(table, row)
            if keysym is not None:
                last_focus[0] = None
                key(ord(keysym) if isinstance(keysym, str) else keysym, modifiers)
            walk(application, name, title, keysym is not None)
        finally:
            stop(child)


if __name__ == "__main__":
    main()
