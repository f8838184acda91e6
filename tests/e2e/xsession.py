"""A private X server with a window manager, and the X tools the end-to-end tests drive it with.

Every wait polls for an event with a deadline; every process started here dies with the test process
(PR_SET_PDEATHSIG) and is ended by its id.
"""

import ctypes
import os
import re
import select
import shutil
import signal
import subprocess
import tempfile
import time

from screen import Shot

XPROBE = os.environ["TAMBLO_XPROBE"]

WAIT = 30.0  # the deadline for any one thing to happen; generous, as CI machines are slow and shared
UTF8_ENV = {"LC_ALL": "C.UTF-8"}

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def wait_for(what, probe, timeout=WAIT, interval=0.02):
    """Polls probe() until it returns something true and returns that; fails the test at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


def end_process(proc, grace=5.0):
    """Ends a process that this harness started, by its id: SIGTERM, then SIGKILL."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


class XSession:
    """A private Xvfb at 96 dpi with openbox running, and the X tools bound to it."""

    def __init__(self, resources=None):
        self.dir = tempfile.mkdtemp(prefix="tamblo-e2e-")
        self.procs = []
        self.runs = []
        try:
            self._start(resources)
        except BaseException:
            self.close()
            raise

    def _spawn(self, argv, env=None, pass_fds=(), name=None):
        log = open(os.path.join(self.dir, (name or os.path.basename(argv[0])) + ".log"), "wb")
        proc = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                stderr=subprocess.STDOUT, pass_fds=pass_fds, preexec_fn=die_with_parent)
        log.close()
        self.procs.append(proc)
        return proc

    def _start(self, resources):
        self.env = dict(os.environ)
        read_end, write_end = os.pipe()
        try:
            xvfb = self._spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-dpi", "96",
                                "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        finally:
            os.close(write_end)
        number = b""
        deadline = time.monotonic() + WAIT
        with os.fdopen(read_end, "rb", buffering=0) as pipe:
            while not number.endswith(b"\n"):
                if not select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))[0]:
                    raise AssertionError("Xvfb did not report its display number")
                chunk = pipe.read(64)
                if not chunk:
                    raise AssertionError(f"Xvfb ended with status {xvfb.wait()}; see {self.dir}/Xvfb.log")
                number += chunk
        self.display = ":" + number.decode().strip()
        self.env["DISPLAY"] = self.display

        # openbox gets a home of its own, so no user configuration reaches it and it writes nothing outside.
        wm_home = os.path.join(self.dir, "wm-home")
        os.mkdir(wm_home)
        wm_env = dict(self.env, HOME=wm_home, XDG_CONFIG_HOME=os.path.join(wm_home, ".config"),
                      XDG_CACHE_HOME=os.path.join(wm_home, ".cache"), XDG_DATA_HOME=os.path.join(wm_home, ".local"))
        self.wm = self._spawn(["openbox", "--sm-disable"], env=wm_env)
        wait_for("openbox to manage the screen",
                 lambda: self.wm.poll() is None and "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout)
        if self.wm.poll() is not None:
            raise AssertionError(f"openbox ended with status {self.wm.returncode}")
        self._wait_until_windows_are_managed()
        if resources:
            self.x(["xrdb", "-merge"], input=resources, check=True)

    def _wait_until_windows_are_managed(self):
        """openbox names itself on the root window before it manages new windows, and a window mapped in between
        may never show; a throwaway window that openbox frames proves it has got that far."""
        probe = self._spawn(["xmessage", "-title", "e2e-warm-up", "ready"], env=self.env)
        try:
            window = wait_for("the warm-up window", lambda: self.windows("e2e-warm-up"))[0]
            wait_for("openbox to frame the warm-up window",
                     lambda: "=" in self.x(["xprop", "-id", str(window), "_NET_FRAME_EXTENTS"]).stdout)
        finally:
            end_process(probe)
            self.procs.remove(probe)
        wait_for("the warm-up window to go", lambda: not self.windows("e2e-warm-up"))

    def close(self):
        for run in list(self.runs):
            run.stop()
        for proc in reversed(self.procs):
            end_process(proc)
        shutil.rmtree(self.dir, ignore_errors=True)

    # X tools, always with a deadline.
    def x(self, argv, input=None, check=False, env=None):
        result = subprocess.run(argv, input=input.encode() if isinstance(input, str) else input, capture_output=True,
                                env=env or self.env, timeout=WAIT, preexec_fn=die_with_parent)
        if check and result.returncode != 0:
            raise AssertionError(f"{argv[0]} failed with status {result.returncode}: {result.stderr!r}")
        return subprocess.CompletedProcess(argv, result.returncode, result.stdout.decode("utf-8", "replace"),
                                           result.stderr.decode("utf-8", "replace"))

    def windows(self, title):
        """The ids of the mapped windows whose title is exactly title."""
        found = self.x(["xdotool", "search", "--onlyvisible", "--name", "^" + re.escape(title) + "$"]).stdout.split()
        return [int(w) for w in found if self.title(int(w)) == title]

    def title(self, window):
        return self.x(["xdotool", "getwindowname", str(window)]).stdout.rstrip("\n")

    def focused(self):
        out = self.x(["xdotool", "getwindowfocus"]).stdout.strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Makes sure the window has the keyboard focus, asking the window manager only when it has not."""
        if self.focused() == window:
            return
        self.x(["xdotool", "windowactivate", str(window)])
        wait_for(f"window {window} to take the focus", lambda: self.focused() == window)

    def key(self, *names):
        self.x(["xdotool", "key", "--delay", "30", *names], check=True)

    def type(self, text):
        """Types text as key presses. xdotool reads it in the locale's encoding."""
        self.bind_keys({"U%04X" % ord(ch) for ch in text if ord(ch) > 0x7E})
        self.x(["xdotool", "type", "--delay", "30", "--", text], check=True, env=dict(self.env, **UTF8_ENV))

    def bind_keys(self, keysyms):
        """Gives each named keysym a key of its own for the rest of the session."""
        # For a keysym missing from the keyboard map xdotool binds a spare key just for one press and
        # unbinds it at once; a busy client that reads the map after the unbinding loses the key.
        if not hasattr(self, "_spare"):
            listing = self.x(["xmodmap", "-pke"], check=True).stdout
            self._spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", listing, re.M)]
            self._bound = {}
        for keysym in sorted(set(keysyms) - self._bound.keys()):
            if not self._spare:
                raise AssertionError("no spare key left to bind " + keysym)
            keycode = self._spare.pop(0)
            self.x(["xmodmap", "-e", f"keycode {keycode} = {keysym} {keysym}"], check=True)
            self._bound[keysym] = keycode

    def close_window(self, window):
        """Sends WM_DELETE_WINDOW, as a window manager's close command does."""
        self.x([XPROBE, "close", str(window)], check=True)

    def shot(self, window):
        result = subprocess.run([XPROBE, "shot", str(window)], capture_output=True, env=self.env, timeout=WAIT)
        if result.returncode != 0:
            raise AssertionError(f"no screenshot of window {window}: {result.stderr!r}")
        return Shot(result.stdout)

    def wait_shot(self, window, what, predicate, timeout=WAIT):
        """Screenshots the window until predicate(shot) holds, and returns that shot."""
        def probe():
            shot = self.shot(window)
            return shot if predicate(shot) else None

        return wait_for(what, probe, timeout)

    def geometry(self, window):
        """The window's client area on the screen: left, top, width, height."""
        info = self.x(["xwininfo", "-id", str(window)], check=True).stdout
        return tuple(int(re.search(field + r": +(-?\d+)", info).group(1))
                     for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def copy(self, data):
        """Puts data on the CLIPBOARD selection; xclip serves it until the session ends or another owner comes."""
        path = os.path.join(self.dir, "clip")
        with open(path, "wb") as out:
            out.write(data)
        self._spawn(["xclip", "-quiet", "-selection", "clipboard", "-i", path], name="xclip")
        wait_for("xclip to own the clipboard",
                 lambda: self.x(["xclip", "-o", "-selection", "clipboard"]).stdout == data.decode())
