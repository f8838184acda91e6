"""The harness of the Windows end-to-end tests: one run of Tamblo under Wine, started by the tests' launcher
with a command line written out in full and driven with xdotool, and what the tests' recorder wrote down.
"""
import os
import shutil
import signal
import subprocess
import tempfile

import wine  # before xserver, which it puts on the module path
from xserver import Timeout, wait_for

WINDOW = "Tamblo v1.1"
FAILBOX = "Tamblo Input Error"
TIMEOUT = 120  # Wine's first start of a program in a prefix can take many seconds
MINIMIZED, NORMAL = "2", "1"


def winpath(path):
    """The path as Windows programs under Wine see it: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def title_pattern(title):
    return "^" + "".join("\\" + ch if ch in ".[]()*+?{}|^$\\" else ch for ch in title) + "$"


class Failure(AssertionError):
    pass


def expect_equal(actual, expected, what):
    if actual != expected:
        raise Failure("%s: expected %r, got %r" % (what, expected, actual))


class Session:
    """One run of Tamblo through the launcher, in a folder of its own."""

    def __init__(self, args):
        self.state = wine.load(args.state)
        self.env = wine.environment(self.state)
        self.tamblo, self.launcher, self.recorder = args.tamblo, args.launcher, args.recorder
        self.dir = tempfile.mkdtemp(prefix="tamblo-e2e-")
        self.record = os.path.join(self.dir, "record.txt")
        self.env["TAMBLO_TEST_RECORD"] = winpath(self.record)
        self.proc = None

    def recorder_path(self):
        return winpath(self.recorder)

    def start(self, tail):
        """Starts Tamblo with exactly this command tail after its quoted path."""
        env = dict(self.env, TAMBLO_TEST_COMMAND_LINE='"%s" %s' % (winpath(self.tamblo), tail))
        self.proc = subprocess.Popen([wine.WINE, self.launcher], env=env, cwd=self.dir, stdin=subprocess.DEVNULL)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True)

    def windows(self, title):
        return self.xdotool("search", "--onlyvisible", "--name", title_pattern(title)).stdout.split()

    def focus(self, title):
        """Waits for the window with this title and activates it."""
        def shown():
            if self.proc.poll() is not None:
                raise Failure("Tamblo ended with status %d before %r was shown" % (self.proc.returncode, title))
            found = self.windows(title)
            return found[0] if found else None
        window = wait_for(repr(title), shown, TIMEOUT)
        self.xdotool("windowactivate", "--sync", window)
        wait_for("the keyboard focus in %r" % title,
                 lambda: self.xdotool("getwindowfocus").stdout.strip() == window, TIMEOUT)
        return window

    def close_with(self, title, *keys):
        """Presses the keys until the window goes: a synthetic key can get lost while Wine settles a new
        window's focus, and pressing again cannot pass a window that does not close."""
        for _ in range(3):
            self.key(*keys)
            try:
                wait_for("%r to go" % title, lambda: not self.windows(title), 10)
                return
            except Timeout:
                self.focus(title)
        raise Failure("%r is still shown after %s" % (title, " ".join(keys)))

    def type(self, text):
        self.xdotool("type", "--delay", "40", "--", text)

    def key(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def status(self):
        return self.proc.wait(TIMEOUT)

    def recorded(self):
        """The show mode and command line the recorder received, once it has written them."""
        wait_for("the recorder's record", lambda: os.path.exists(self.record), TIMEOUT)
        with open(self.record, encoding="utf-8") as f:
            show, command = f.read().split("\n", 1)
        return show, command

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

    def expect_nothing_started(self):
        # Whatever Tamblo started exists before Tamblo ends, so once it is gone the files tell.
        wait_for("started programs to end", lambda: not self.wine_processes("recorder", "cmd.exe"), TIMEOUT)
        expect_equal(os.listdir(self.dir), [], "files written by a started program")

    def close(self):
        for pid in self.wine_processes("tamblo.exe", "tamblo_test_recorder", "cmd.exe", "tamblo_test_launcher"):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)
