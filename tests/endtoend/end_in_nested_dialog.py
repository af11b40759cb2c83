#!/usr/bin/python3
# Ends the program with a signal while a dialog runs inside another one:
# starts it on DIRECTORY (whose first file has two revisions and the tag
# REL_1), selects that file and opens, for "annotate", the history (Alt+H)
# and in it the annotations of the selected revision; for "chooser", the
# tags dialog (Alt+T) with REL_1 chosen and its Export's folder chooser.
# Then it sends the signal named and prints, one fact per line:
#   opened <title of the inner window>   (or: missing <which>)
#   exit <status>                        (or: alive, when it did not end)
#   stderr <line>                        (each line the program wrote there)
# Usage: end_in_nested_dialog.py PROGRAM DIRECTORY annotate|chooser SIGNAL
import ctypes
import ctypes.util
import os
import signal
import subprocess
import sys
import tempfile

import pyatspi

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from read_file_list import application_of, find_role, wait_for  # noqa: E402
from read_gtk_texts import nodes  # noqa: E402
from walk_windows import ALT, key, pump, select_row, titled  # noqa: E402

X11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11"))
X11.XOpenDisplay.restype = ctypes.c_void_p
X11.XOpenDisplay.argtypes = [ctypes.c_char_p]
X11.XDefaultRootWindow.restype = ctypes.c_ulong
X11.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
X11.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_char_p)]
X11.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.c_ulong),
                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                           ctypes.POINTER(ctypes.c_uint)]
X11.XFree.argtypes = [ctypes.c_void_p]
X11.XCloseDisplay.argtypes = [ctypes.c_void_p]


def start(program, directory, errors):
    environment = dict(os.environ, GTK_MODULES="gail:atk-bridge", NO_AT_BRIDGE="0")
    return subprocess.Popen([program, directory], env=environment, stderr=errors)


def button(window, name):
    return wait_for(lambda: next((n for n in nodes(window, [])
                                  if n.getRoleName() == "push button" and n.name == name), None),
                    10)


def window_titles():
    """The titles of the display's windows, as the X server has them: the
    bus no longer answers for the program once a dialog runs inside
    another one."""
    display = X11.XOpenDisplay(None)
    if not display:
        return []
    titles = []

    def walk(window):
        name = ctypes.c_char_p()
        if X11.XFetchName(display, window, ctypes.byref(name)) and name.value:
            titles.append(name.value.decode("utf-8", "replace"))
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if X11.XQueryTree(display, window, ctypes.byref(root), ctypes.byref(parent),
                          ctypes.byref(children), ctypes.byref(count)):
            for i in range(count.value):
                walk(children[i])
            if children:
                X11.XFree(children)

    walk(X11.XDefaultRootWindow(display))
    X11.XCloseDisplay(display)
    return titles


def shown(title):
    """title once a window of that title shows."""
    return wait_for(lambda: title if title in window_titles() else None, 10)


def enabled(node):
    return wait_for(lambda: node.getState().contains(pyatspi.STATE_ENABLED), 5)


def press(node):
    node.queryAction().doAction(0)
    pump()


def open_annotations(application):
    key(ord("h"), ALT)
    history = wait_for(lambda: titled(application, "History"), 10)
    revisions = find_role(history, ("table", "tree table")) if history is not None else None
    if revisions is None:
        return None
    revisions.queryTable().addRowSelection(0)
    pump()
    annotate = button(history, "Annotate")
    if annotate is None or not enabled(annotate):
        return None
    press(annotate)
    return shown("Annotate")


def open_chooser(application):
    key(ord("t"), ALT)
    tags = wait_for(lambda: titled(application, "Tags"), 10)
    choice = find_role(tags, ("combo box",)) if tags is not None else None
    if choice is None:
        return None
    choice.querySelection().selectChild(0)
    pump()
    export = button(tags, "Export")
    if export is None or not enabled(export):
        return None
    press(export)
    return shown("Select directory")


def main():
    program, directory, which, name = sys.argv[1:5]
    with tempfile.TemporaryFile() as errors:
        child = start(program, directory, errors)
        try:
            application = wait_for(lambda: application_of(child.pid), 60)
            table = find_role(application, ("table", "tree table")) if application else None
            if table is None:
                sys.exit("the program shows no table")
            select_row(table, 0)
            inner = open_annotations(application) if which == "annotate" else open_chooser(
                application)
            if inner is None:
                print("missing", which)
            else:
                print("opened", inner)
            sys.stdout.flush()
            child.send_signal(getattr(signal, name))
            try:
                print("exit", child.wait(timeout=15))
            except subprocess.TimeoutExpired:
                print("alive")
        finally:
            if child.poll() is None:
                child.kill()
                child.wait()
        errors.seek(0)
        for line in errors.read().decode("utf-8", "replace").splitlines():
            print("stderr", line)


if __name__ == "__main__":
    main()
