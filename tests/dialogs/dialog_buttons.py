#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Where a screen reader finds a dialog of the program and some of its push buttons, through AT-SPI.

Usage: dialog_buttons.py DIALOG BUTTON...
Waits until the dialog titled DIALOG shows, then prints one line "DIALOG x y width height" for the dialog
and one line "BUTTON x y width height" for each button so named in it, in the screen coordinates that
AT-SPI reports. Gives up (exit status 1, the reason on stderr) when something does not come within a few
seconds.
"""

import sys
import time

import pyatspi


def wait_for(condition, what, attempts=500):
    """Polls `condition` until it gives something, at most `attempts` times."""
    for _ in range(attempts):
        found = condition()
        if found:
            return found
        time.sleep(0.02)
    sys.exit(f"no {what}")


def program():
    desktop = pyatspi.Registry.getDesktop(0)
    for app in desktop:
        if app is not None and app.name == "klyetnik":
            return app
    return None


def showing_dialog(app, title):
    for window in app:
        if window is not None and window.name == title and \
                window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def find(root, role, name):
    return pyatspi.utils.findDescendant(
        root, lambda node: node is not None and node.getRole() == role and node.name == name)


def extents(node):
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return f"{box.x} {box.y} {box.width} {box.height}"


def main():
    title, names = sys.argv[1], sys.argv[2:]
    app = wait_for(program, "program on the accessibility bus")
    dialog = wait_for(lambda: showing_dialog(app, title), f"dialog {title}")
    print(f"{title} {extents(dialog)}", flush=True)
    for name in names:
        button = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, name), f"button {name}")
        print(f"{name} {extents(button)}", flush=True)


if __name__ == "__main__":
    main()
