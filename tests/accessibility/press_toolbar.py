#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A screen reader's hands: presses a toolbar button of the program through AT-SPI and reports on stdout.

Usage: press_toolbar.py BUTTON DIALOG CLOSER
Prints "answered" once the press has been answered, "open" once the dialog DIALOG shows, then waits for a
line on stdin, presses CLOSER in the dialog and prints "closed" once the dialog has gone. Gives up (exit
status 1, the reason on stderr) when something does not come within a few seconds.
"""

import sys
import time

import pyatspi


def wait_for(condition, what, attempts=250):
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


def find(root, role, name):
    return pyatspi.utils.findDescendant(
        root, lambda node: node is not None and node.getRole() == role and node.name == name)


def showing_dialog(app, title):
    for window in app:
        if window is not None and window.name == title and \
                window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def press(node):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) == "Press":
            action.doAction(index)
            return
    sys.exit(f"{node.name} cannot be pressed")


def main():
    button_name, dialog_title, closer_name = sys.argv[1:4]
    app = wait_for(program, "program on the accessibility bus")
    button = wait_for(lambda: find(app, pyatspi.ROLE_PUSH_BUTTON, button_name), f"button {button_name}")
    # A press that only returns when the dialog closes never returns here: nobody closes it.
    press(button)
    print("answered", flush=True)
    dialog = wait_for(lambda: showing_dialog(app, dialog_title), f"dialog {dialog_title}")
    print("open", flush=True)
    sys.stdin.readline()
    closer = wait_for(lambda: find(dialog, pyatspi.ROLE_PUSH_BUTTON, closer_name), f"button {closer_name}")
    press(closer)
    wait_for(lambda: showing_dialog(app, dialog_title) is None, f"end of dialog {dialog_title}")
    print("closed", flush=True)


if __name__ == "__main__":
    main()
