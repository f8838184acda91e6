"""What the Windows end-to-end tests share: runs of the Windows exe under the test run's Wine prefix and display
(set up by wine.py), each started by the tests' launcher with a command line written out in full and driven
with synthetic keys, and what the tests' recorder wrote down.

CTest hands over the files: TAMBLO_WINE_STATE (wine.py's state folder), TAMBLO_BIN, TAMBLO_LAUNCHER,
TAMBLO_RECORDER and TAMBLO_READER. A test group is a test_*.py module here with WineTestCase classes.
"""
import json
import os
import shutil
import signal
import subprocess
import tempfile
import unittest
from collections import namedtuple

import wine  # first: it puts the X harness on the module path
from xharness import FAIL_TITLE, MAIN_TITLE, Display, Timeout, wait_for

TAMBLO = os.environ["TAMBLO_BIN"]
LAUNCHER = os.environ["TAMBLO_LAUNCHER"]
RECORDER = os.environ["TAMBLO_RECORDER"]
READER = os.environ["TAMBLO_READER"]

TIMEOUT = 120  # Wine's first start of a program in a prefix can take many seconds
MINIMIZED, NORMAL = "2", "1"

Record = namedtuple("Record", "show command")


def winpath(path):
    """The path as Windows programs under Wine see it: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


RECORDER_PATH = winpath(RECORDER)


class Run:
    """Tamblo started through the launcher with exactly this command tail after its quoted path, in an empty
    folder of its own, where the recorder writes its record."""

    def __init__(self, display, state, tail):
        self.x, self.state = display, state
        self.dir = tempfile.mkdtemp(prefix="tamblo-e2e-")
        self.record_path = os.path.join(self.dir, "record.txt")
        env = dict(display.env, TAMBLO_TEST_RECORD=winpath(self.record_path),
                   TAMBLO_TEST_COMMAND_LINE='"%s" %s' % (winpath(TAMBLO), tail))
        self.proc = subprocess.Popen([wine.loader(state), LAUNCHER], env=env, cwd=self.dir, stdin=subprocess.DEVNULL)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def focus(self, title):
        """Waits for the window with this title and gives it the keyboard focus."""
        def check():
            if self.proc.poll() is not None:
                raise AssertionError("Tamblo ended with status %d before %r was shown" % (self.proc.returncode, title))

        window = self.x.wait_window(title, TIMEOUT, check)
        self.x.activate(window)
        return window

    def answer(self, text, confirm=("Return",)):
        """Types text into the query window and confirms it with the given keys."""
        self.focus(MAIN_TITLE)
        if text:
            self.x.type(text)
        if confirm:
            self.x.key(*confirm)

    def close_with(self, title, *keys):
        """Presses the keys until the window goes: a synthetic key can get lost while Wine settles a new
        window's focus, and pressing again cannot pass a window that does not close."""
        for _ in range(3):
            self.x.key(*keys)
            try:
                wait_for("%r to go" % title, lambda: not self.x.windows(title), 10)
                return
            except Timeout:
                self.focus(title)
        raise AssertionError("%r is still shown after %s" % (title, " ".join(keys)))

    def dismiss_failure(self):
        """Waits for the failure box, presses Enter on it and returns Tamblo's exit status."""
        self.focus(FAIL_TITLE)
        self.close_with(FAIL_TITLE, "Return")
        return self.status()

    def status(self):
        return self.proc.wait(TIMEOUT)

    def recorded(self):
        """The show mode and command line the recorder received, once it has written them."""
        wait_for("the recorder's record", lambda: os.path.exists(self.record_path), TIMEOUT)
        with open(self.record_path, encoding="utf-8") as f:
            return Record(*f.read().split("\n", 1))

    def wine_processes(self, *names):
        """Pids of this prefix's Wine processes whose command line names one of the programs."""
        tag = ("WINEPREFIX=" + self.state["prefix"]).encode()
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environ = f.read().split(b"\0")
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read().lower()
            except OSError:
                continue
            if tag in environ and any(name.encode() in cmdline for name in names):
                pids.append(int(pid))
        return pids

    def written(self):
        """The files that started programs wrote into the run's folder, the record included, once they ended."""
        # Whatever Tamblo started exists before Tamblo ends, so once it is gone the files tell.
        wait_for("started programs to end", lambda: not self.wine_processes("recorder", "cmd.exe"), TIMEOUT)
        return sorted(os.listdir(self.dir))

    def close(self):
        for pid in self.wine_processes("tamblo.exe", "tamblo_test_recorder", "cmd.exe", "tamblo_test_launcher"):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait()
        wait_for("Tamblo's windows to go", lambda: not self.x.windows(MAIN_TITLE) and not self.x.windows(FAIL_TITLE),
                 TIMEOUT)
        shutil.rmtree(self.dir, ignore_errors=True)


class WineTestCase(unittest.TestCase):
    """A test group on the shared Wine display, which one group uses at a time."""

    @classmethod
    def setUpClass(cls):
        cls.state = wine.load(os.environ["TAMBLO_WINE_STATE"])
        # Wine reads keys more slowly than a native client; slower keys are not dropped.
        cls.x = Display(wine.environment(cls.state), key_delay=80, type_delay=40, timeout=TIMEOUT)
        cls.addClassCleanup(cls.x.close)

    def start(self, tail):
        run = Run(self.x, self.state, tail)
        self.addCleanup(run.close)
        return run

    def read(self, title):
        """The window with this title and its controls in creation order, as the reader helper saw them."""
        result = subprocess.run([wine.loader(self.state), READER, title], env=self.x.env, stdin=subprocess.DEVNULL,
                                capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, "tamblo_test_reader: %s" % result.stderr)
        return [json.loads(line) for line in result.stdout.splitlines()]

    def batch_file(self):
        """The Windows path of a batch file that hands its arguments to the recorder, outside the runs' folders."""
        path = os.path.join(self.x.dir, "Target.Bat")
        with open(path, "w", encoding="ascii", newline="\r\n") as f:
            f.write('@"%s" %%*\n' % RECORDER_PATH)
        return winpath(path)

    def assert_failed(self, run):
        """The failure box shows, and after Enter on it Tamblo ends with status 2 having started nothing."""
        run.dismiss_failure()
        self.assert_started_nothing(run, 2)

    def assert_started_nothing(self, run, status):
        """Tamblo ended with this status, and no program it started wrote anything."""
        self.assertEqual(run.status(), status, "exit status")
        self.assertEqual(run.written(), [], "files written by a started program")

    def assert_started(self, run, command, show=None):
        """Tamblo ended with status 0 and the recorder received exactly this command line (and show mode)."""
        self.assertEqual(run.status(), 0, "exit status")
        record = run.recorded()
        self.assertEqual(record.command, command, "command line")
        if show is not None:
            self.assertEqual(record.show, show, "show mode")
