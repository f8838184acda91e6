"""What a screen reader finds of Tamblo over AT-SPI, for tests whose session runs Tamblo as another user: run as
that user with Debian's /usr/bin/python3 (which has pyatspi), on the session bus in DBUS_SESSION_BUS_ADDRESS.

Finds the application named tamblo, reads its first window and that window's controls, then, given an answer,
inserts it into the answer box, reads the box again and presses OK through its action. Prints one JSON object:
window (role, name), controls ([role, name, text] each), typed (the box's text after the insertion, when an answer
was given), pressed (whether OK's action was done).

With --consume and keysyms in hexadecimal, it is a screen reader's keystroke listener instead, registered as Orca
registers its own (synchronous, preemptive, presses and releases): it consumes those keys, says "ready" once Tamblo
is on the bus and the listener registered, and answers the registry until its standard input closes.
"""

import json
import select
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402

import pyatspi  # noqa: E402

WAIT = 20


def pump():
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def find_window():
    deadline = time.monotonic() + WAIT
    while time.monotonic() < deadline:
        pump()
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tamblo" and app.childCount > 0 and app[0].childCount > 0:
                return app[0]
        time.sleep(0.05)
    raise SystemExit("tamblo did not show on the accessibility bus")


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return None


def listen(consume):
    find_window()
    kinds = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
    pyatspi.Registry.registerKeystrokeListener(lambda event: event.id in consume, mask=[0, 1, 16, 17], kind=kinds,
                                               synchronous=True, preemptive=True)
    print("ready", flush=True)
    while not (select.select([sys.stdin], [], [], 0.01)[0] and not sys.stdin.readline()):
        pump()


def main():
    if sys.argv[1:2] == ["--consume"]:
        listen({int(keysym, 16) for keysym in sys.argv[2:]})
        return
    answer = sys.argv[1] if len(sys.argv) > 1 else None
    frame = find_window()
    controls = [frame[i] for i in range(frame.childCount)]
    report = {
        "window": [frame.getRoleName(), frame.name],
        "controls": [[c.getRoleName(), c.name, text_of(c)] for c in controls],
    }
    if answer is not None:
        answr = next(c for c in controls if c.getRole() in (pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_TEXT))
        okbut = next(c for c in controls if c.getRole() == pyatspi.ROLE_PUSH_BUTTON)
        if not answr.queryEditableText().insertText(0, answer, len(answer.encode())):
            raise SystemExit("the answer box refused the text")
        report["typed"] = text_of(answr)
        report["pressed"] = bool(okbut.queryAction().doAction(0))
    print(json.dumps(report))


if __name__ == "__main__":
    main()
