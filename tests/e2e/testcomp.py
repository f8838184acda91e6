"""The tests' own Wayland compositor, tamblo_testcomp, as a session that harness.Run can use: it offers the globals
its options choose, and the tests script it through line commands and watch it through the event lines it writes
(tests/e2e/testcomp/README.md lists both). Windows are the compositor's toplevel ids.

CompositorTestCase starts a fresh compositor for each run, so every test may choose the compositor's options, and
fails a test whose client met a protocol error it did not expect.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

from harness import Run

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from xharness import WAIT, die_with_parent, end_process, wait_for, wait_one_window

TESTCOMP = os.environ["TAMBLO_TESTCOMP"]
SOCKET = "tamblo-testcomp"
# xdotool's modifier names, as the other sessions take them in key combos, and the keys the keymap has for them.
MODIFIERS = {"ctrl": "Control_L", "control": "Control_L", "shift": "Shift_L", "alt": "Alt_L"}


def hex_text(text):
    """Text as the compositor's commands take it: UTF-8 in hex, "-" for None."""
    if text is None:
        return "-"
    return (text.encode() if isinstance(text, str) else text).hex()


def unhex(field):
    """An event's hex text field as bytes; None for "-"."""
    return None if field == "-" else bytes.fromhex(field)


class Toplevel:
    """What the events said of one toplevel."""

    def __init__(self, number):
        self.id = number
        self.title = None
        self.app_id = None
        self.mapped = False
        self.live = True
        self.size = None  # the last committed buffer's width, height and scale


class TestCompositor:
    """tamblo_testcomp on a socket in a runtime directory of its own, with its events read into a list as they come.
    env is what a Wayland client there needs: no X display, and Tamblo's Wayland front end asked for."""

    def __init__(self, options=()):
        self.runs = []
        self.dir = tempfile.mkdtemp(prefix="tamblo-testcomp-")
        self.focused = None
        self.protocol_errors_expected = False
        self.toplevels = {}
        self._events = []
        self._changed = threading.Condition()
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self.env = dict(os.environ, XDG_RUNTIME_DIR=runtime, WAYLAND_DISPLAY=SOCKET, TAMBLO_BACKEND="wayland")
        for name in ("DISPLAY", "WAYLAND_SOCKET"):
            self.env.pop(name, None)
        self.log_path = os.path.join(self.dir, "testcomp.log")
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen([TESTCOMP, "--socket", SOCKET, *options], env=self.env, stdin=subprocess.PIPE,
                                         stdout=subprocess.PIPE, stderr=log, preexec_fn=die_with_parent)
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        try:
            self.wait_event("ready")
        except BaseException:
            self.close()
            raise

    def _read(self):
        for raw in self.proc.stdout:
            line = raw.decode("utf-8", "replace").rstrip("\n")
            with self._changed:
                self._note(line.split(" "))
                self._events.append(line)
                self._changed.notify_all()
        with self._changed:
            self._changed.notify_all()

    def _note(self, words):
        """Keeps the toplevels' state as the events tell it."""
        kind, args = words[0], words[1:]
        if kind == "toplevel":
            self.toplevels[int(args[0])] = Toplevel(int(args[0]))
        elif kind in ("title", "app-id", "commit", "unmap", "destroyed") and int(args[0]) in self.toplevels:
            toplevel = self.toplevels[int(args[0])]
            if kind == "title":
                toplevel.title = unhex(args[1]).decode("utf-8", "replace")
            elif kind == "app-id":
                toplevel.app_id = unhex(args[1]).decode("utf-8", "replace")
            elif kind == "commit":
                toplevel.mapped, toplevel.size = True, tuple(int(v) for v in args[1:4])
            elif kind == "unmap":
                toplevel.mapped = False
            else:
                toplevel.live = toplevel.mapped = False
                if self.focused == toplevel.id:
                    self.focused = None

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def running(self):
        return self.proc.poll() is None

    def send(self, line):
        """Writes one command line, without waiting for its effect."""
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()

    def command(self, line):
        """Writes one command line and waits until the compositor has carried it out; fails on its error event."""
        mark = self.mark()
        self.send(line)
        self.send("sync")
        self.wait_event("synced", since=mark)
        errors = [event for event in self.events_since(mark) if event.startswith("error ")]
        if errors:
            raise AssertionError(f"the compositor refused {line!r}: {unhex(errors[0].split()[1]).decode()}")

    def mark(self):
        """A place in the event list, for events_since and wait_event."""
        with self._changed:
            return len(self._events)

    def events_since(self, mark=0):
        with self._changed:
            return self._events[mark:]

    def wait_event(self, pattern, since=0, timeout=WAIT):
        """The first event line from since on that pattern matches: a string is a line's first words, a compiled
        regex is searched for and its match returned."""
        def match(line):
            if isinstance(pattern, str):
                return line if line == pattern or line.startswith(pattern + " ") else None
            return pattern.search(line)

        def probe():
            with self._changed:
                for line in self._events[since:]:
                    found = match(line)
                    if found:
                        return found
                if self.proc.poll() is not None and not self._reader.is_alive():
                    raise AssertionError(f"the compositor ended with status {self.proc.returncode} before an event "
                                         f"{getattr(pattern, 'pattern', pattern)!r}; its log: {self.log()[-500:]!r}")
                self._changed.wait(0.5)
            return None

        try:
            return wait_for(f"the compositor's event {getattr(pattern, 'pattern', pattern)!r}", probe, timeout, 0)
        except AssertionError as error:
            raise AssertionError(f"{error}; its last events: {self.events_since(max(since, self.mark() - 15))}") \
                from None

    def protocol_errors(self):
        return [event for event in self.events_since() if event.startswith("protocol-error ")]

    def windows(self, title):
        """The ids of the live, mapped toplevels titled exactly title."""
        with self._changed:
            return [t.id for t in self.toplevels.values() if t.live and t.mapped and t.title == title]

    def shown_titles(self):
        with self._changed:
            return [t.title for t in self.toplevels.values() if t.live and t.mapped]

    def wait_window(self, title, timeout=None, check=None):
        """The one mapped toplevel titled exactly title, once it shows; check() runs while none shows and raises to
        stop the wait early."""
        return wait_one_window(self, title, timeout or WAIT, check)

    def focus(self, window):
        """Gives the toplevel the keyboard and text-input focus."""
        self.command(f"focus {window}")
        self.focused = window

    def activate(self, window):
        if self.focused != window:
            self.focus(window)

    def type(self, text):
        """Types the text on the compositor's keyboard, shift held for the shifted characters."""
        if text:
            self.command("type " + hex_text(text))

    def key(self, *names):
        """Presses the keys in turn: keysym names with modifiers before them, as in ctrl+v or shift+Tab."""
        for name in names:
            *held, last = name.split("+")
            held = [MODIFIERS.get(m.lower(), m) for m in held]
            for modifier in held:
                self.command(f"keyname {modifier} down")
            self.command(f"keyname {last} down")
            self.command(f"keyname {last} up")
            for modifier in reversed(held):
                self.command(f"keyname {modifier} up")

    def close_window(self, window):
        """The compositor's close request, as a title bar's close button sends it."""
        self.command(f"close {window}")

    def close(self):
        """Ends the runs still going, then the compositor, and removes the folder."""
        for run in list(self.runs):
            run.stop()
        if self.proc.poll() is None:
            try:
                self.proc.stdin.close()
            except OSError:
                pass
            try:
                self.proc.wait(WAIT)
            except subprocess.TimeoutExpired:
                end_process(self.proc)
        self._reader.join(WAIT)
        self.proc.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)


class CompositorTestCase(unittest.TestCase):
    """Tests of Tamblo on the test compositor; start() gives each run a compositor of its own."""

    def compositor(self, options=()):
        """A fresh compositor with the options, closed after the test; the test fails if its client met a protocol
        error, unless the test set protocol_errors_expected on it."""
        comp = TestCompositor(options)
        self.addCleanup(comp.close)

        def check():
            if not comp.protocol_errors_expected and comp.protocol_errors():
                self.fail(f"protocol errors: {comp.protocol_errors()}")

        self.addCleanup(check)
        return comp

    def start(self, *args, options=(), env=None, **kwargs):
        """tamblo with the arguments on a fresh compositor with the options; the compositor is run.session."""
        comp = self.compositor(options)
        run = Run(comp, args, env=env, **kwargs)
        self.addCleanup(run.stop)
        return run
