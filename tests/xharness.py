"""Private X servers for Tamblo's tests, benchmark and scripts: Xvfb on a display it picks itself, optionally
openbox once it really manages windows, the X tools that drive a display, and the titles of Tamblo's windows.
Every wait has a deadline, and every process started here is ended by its id.

Shell scripts use it from the repository's root through a command line:

  python3 tests/xharness.py up --state DIR [--wm] [--dpi N] [--size WxH]
        starts Xvfb (and openbox with --wm), detached, records them in DIR and prints DISPLAY=:N; without
        --dpi the screen has Xvfb's own default resolution
  python3 tests/xharness.py down --state DIR      ends what up started and removes DIR
  python3 tests/xharness.py title main|fail       prints the title of Tamblo's window or of its failure box
and on $DISPLAY:
  python3 tests/xharness.py window main|fail [--timeout S]
        waits for the one mapped window with that title and prints its id
  python3 tests/xharness.py activate WINDOW       gives the window the keyboard focus
  python3 tests/xharness.py type TEXT             types the text as key presses
  python3 tests/xharness.py key KEY...            presses the keys (xdotool's key names)
"""

import argparse
import ctypes
import json
import os
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

MAIN_TITLE = "Tamblo v1.1"
FAIL_TITLE = "Tamblo Input Error"
TITLES = {"main": MAIN_TITLE, "fail": FAIL_TITLE}

WAIT = 30.0  # the deadline for any one thing to happen; generous, as CI machines are slow and shared

UTF8_ENV = {"LC_ALL": "C.UTF-8"}

_STATE_FILE = "server.json"
_WARM_UP = "xharness-warm-up"


class Timeout(AssertionError):
    """A wait that reached its deadline."""


def wait_for(what, probe, timeout=WAIT, interval=0.02):
    """Polls probe() until it returns something true and returns that; raises Timeout at the deadline."""
    deadline = time.monotonic() + timeout
    while True:
        value = probe()
        if value:
            return value
        if time.monotonic() > deadline:
            raise Timeout(f"timed out after {timeout:.0f} s waiting for {what}")
        time.sleep(interval)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def wait_one_window(session, title, timeout, check=None):
    """The one window of session (anything with windows(title) and shown_titles()) titled exactly title, once it
    shows; check(), when given, runs while none shows and raises to stop the wait early."""
    def probe():
        found = session.windows(title)
        if not found and check:
            check()
        return found

    try:
        found = wait_for(f"a window titled {title!r}", probe, timeout)
    except AssertionError as error:
        raise AssertionError(f"{error}; shown windows: {session.shown_titles()}") from None
    if len(found) != 1:
        raise AssertionError(f"{len(found)} windows titled {title!r}")
    return found[0]


def die_with_parent():
    """For preexec_fn: the child is killed when the process that started it ends."""
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def end_process(proc, grace=5.0):
    """Ends a child process by its id: SIGTERM, then SIGKILL."""
    if proc.poll() is not None:
        return
    proc.terminate()
    try:
        proc.wait(grace)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait(grace)


def _end_detached(pid, name, grace=5.0):
    """Ends a detached process that a harness started, by its id, as long as that id still runs the program."""
    def signal_if_named(sig):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
                if name.encode() in cmdline.read():
                    os.kill(pid, sig)
        except (FileNotFoundError, ProcessLookupError):
            pass

    signal_if_named(signal.SIGTERM)
    try:
        wait_for(f"{name} to end", lambda: not alive(pid), grace)
    except Timeout:
        signal_if_named(signal.SIGKILL)


def _read_display(pipe_fd, xvfb, timeout=WAIT, log=None):
    """The name of the display that xvfb, started with -displayfd, writes to pipe_fd; closes pipe_fd."""
    number = b""
    deadline = time.monotonic() + timeout
    with os.fdopen(pipe_fd, "rb", buffering=0) as pipe:
        while not number.endswith(b"\n"):
            if not select.select([pipe], [], [], max(0.0, deadline - time.monotonic()))[0]:
                raise Timeout("Xvfb did not report its display number")
            chunk = pipe.read(64)
            if not chunk:
                raise AssertionError(f"Xvfb ended with status {xvfb.wait()}" + (f"; see {log}" if log else ""))
            number += chunk
    return ":" + number.decode().strip()


class Display:
    """The X tools bound to one display (env's DISPLAY), with a folder of their own for files and logs; closing
    it ends the helper processes it started and removes the folder."""

    def __init__(self, env, dir=None, key_delay=30, type_delay=30, timeout=WAIT):
        self.env = dict(env)
        self.dir = dir or tempfile.mkdtemp(prefix="tamblo-x-")
        os.makedirs(self.dir, exist_ok=True)
        self.key_delay, self.type_delay = key_delay, type_delay  # ms between synthetic keys
        self.timeout = timeout  # the deadline for a window to show or take the focus
        self.procs = []
        self._spare = None
        self._bound = {}

    def spawn(self, argv, env=None, pass_fds=(), name=None, detach=False):
        """Starts a helper that logs into the folder; a detached one outlives this process, others die with it."""
        with open(os.path.join(self.dir, (name or os.path.basename(argv[0])) + ".log"), "ab") as log:
            how = {"start_new_session": True} if detach else {"preexec_fn": die_with_parent}
            proc = subprocess.Popen(argv, env=env or self.env, stdin=subprocess.DEVNULL, stdout=log,
                                    stderr=subprocess.STDOUT, pass_fds=pass_fds, **how)
        self.procs.append(proc)
        return proc

    def close(self):
        for proc in reversed(self.procs):
            end_process(proc)
        shutil.rmtree(self.dir, ignore_errors=True)

    def x(self, argv, input=None, check=False, env=None):
        """Runs an X tool to its end, with a deadline; its output comes back as text."""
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

    def shown_titles(self):
        """The titles of all mapped windows, for failure messages."""
        return [self.title(int(w)) for w in self.x(["xdotool", "search", "--onlyvisible", "--name", ""]).stdout.split()]

    def wait_window(self, title, timeout=None, check=None):
        """The one mapped window titled exactly title, once it shows. check(), when given, runs while none shows
        and raises to stop the wait early, say once the program that would show it has ended."""
        return wait_one_window(self, title, timeout or self.timeout, check)

    def focused(self):
        out = self.x(["xdotool", "getwindowfocus"]).stdout.strip()
        return int(out) if out.isdigit() else None

    def activate(self, window):
        """Makes sure the window has the keyboard focus, asking the window manager only when it has not."""
        if self.focused() == window:
            return
        self.x(["xdotool", "windowactivate", str(window)])
        wait_for(f"window {window} to take the focus", lambda: self.focused() == window, self.timeout)

    def key(self, *names):
        self.x(["xdotool", "key", "--delay", str(self.key_delay), *names], check=True)

    def type(self, text):
        """Types text as key presses. xdotool reads it in the locale's encoding."""
        self.bind_keys({"U%04X" % ord(ch) for ch in text if ord(ch) > 0x7E})
        self.x(["xdotool", "type", "--delay", str(self.type_delay), "--", text], check=True,
               env=dict(self.env, **UTF8_ENV))

    def bind_keys(self, keysyms):
        """Gives each named keysym a key of its own for as long as the display lives."""
        # For a keysym missing from the keyboard map xdotool binds a spare key just for one press and
        # unbinds it at once; a busy client that reads the map after the unbinding loses the key.
        if self._spare is None:
            listing = self.x(["xmodmap", "-pke"], check=True).stdout
            self._spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", listing, re.M)]
        for keysym in sorted(set(keysyms) - self._bound.keys()):
            if not self._spare:
                raise AssertionError("no spare key left to bind " + keysym)
            keycode = self._spare.pop(0)
            self.x(["xmodmap", "-e", f"keycode {keycode} = {keysym} {keysym}"], check=True)
            self._bound[keysym] = keycode

    def move_pointer(self, x, y):
        self.x(["xdotool", "mousemove", str(x), str(y)], check=True)

    def properties(self, window, *names):
        """xprop's listing of the window's named properties."""
        return self.x(["xprop", "-id", str(window), *names]).stdout

    def geometry(self, window):
        """The window's client area on the screen: left, top, width, height."""
        info = self.x(["xwininfo", "-id", str(window)], check=True).stdout
        return tuple(int(re.search(field + r": +(-?\d+)", info).group(1))
                     for field in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))

    def copy(self, data):
        """Puts data on the CLIPBOARD selection; xclip serves it until the display closes or another owner comes."""
        path = os.path.join(self.dir, "clip")
        with open(path, "wb") as out:
            out.write(data)
        self.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i", path])
        wait_for("xclip to own the clipboard",
                 lambda: self.x(["xclip", "-o", "-selection", "clipboard"]).stdout == data.decode())


class XServer(Display):
    """A private Xvfb with its tools, and openbox when wm is set; resources are merged with xrdb. The screen has
    dpi dots per inch, or Xvfb's own default (100) when dpi is None. Closing it ends them; a detached server
    outlives this process, and down() ends it by what its folder records."""

    def __init__(self, wm=True, dpi=None, size="1280x1024", resources=None, dir=None, detach=False, **tools):
        super().__init__(os.environ, dir, **tools)
        try:
            self._start(wm, dpi, size, resources, detach)
        except BaseException:
            self.close()
            raise

    def _start(self, wm, dpi, size, resources, detach):
        # Without a window manager Xvfb resets whenever its last client leaves, so each of the benchmark's tools
        # meets a fresh server (GTK leaves traces on one that change what the next GTK program loads); resources
        # would not outlive xrdb. With one it never resets: a probe that ends while openbox is still connecting
        # would reset the server under it.
        if resources and not wm:
            raise ValueError("X resources need a window manager to hold the server")
        read_end, write_end = os.pipe()
        try:
            self.xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", "-nolisten",
                                    "tcp"] + (["-noreset"] if wm else []) + (["-dpi", str(dpi)] if dpi else []),
                                   pass_fds=(write_end,), detach=detach)
        finally:
            os.close(write_end)
        self.display = _read_display(read_end, self.xvfb, self.timeout, os.path.join(self.dir, "Xvfb.log"))
        self.env["DISPLAY"] = self.display
        self._record()
        if wm:
            # openbox gets a home of its own, so no user configuration reaches it and it writes nothing outside.
            home = os.path.join(self.dir, "wm-home")
            os.mkdir(home)
            wm_env = dict(self.env, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                          XDG_CACHE_HOME=os.path.join(home, ".cache"), XDG_DATA_HOME=os.path.join(home, ".local"))
            self.wm = self.spawn(["openbox", "--sm-disable"], env=wm_env, detach=detach)
            self._record()
            self._wait_for_window_manager()
        if resources:
            self.x(["xrdb", "-merge"], input=resources, check=True)

    def _record(self):
        with open(os.path.join(self.dir, _STATE_FILE), "w", encoding="utf-8") as out:
            json.dump({"display": self.display, "pids": [[p.args[0], p.pid] for p in self.procs]}, out)

    def _wait_for_window_manager(self):
        wait_for("the window manager to start",
                 lambda: self.wm.poll() is not None
                 or "window id" in self.x(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"]).stdout, self.timeout)
        if self.wm.poll() is not None:
            with open(os.path.join(self.dir, "openbox.log"), "rb") as log:
                said = log.read()[-500:].decode("utf-8", "replace")
            raise AssertionError(f"the window manager ended with status {self.wm.returncode}: {said!r}")
        # openbox names itself on the root window before it manages new windows, and a window mapped in between
        # never shows; once a throwaway window is framed, it has got that far. A warm-up window that fell into the
        # gap is replaced by a new one.
        wait_for("the window manager to frame a warm-up window", lambda: self._frame_warm_up_window(5), self.timeout, 0)
        wait_for("the warm-up windows to go", lambda: not self._warm_up_windows(), self.timeout)

    def _warm_up_windows(self):
        return self.x(["xdotool", "search", "--onlyvisible", "--name", f"^{_WARM_UP}$"]).stdout.split()

    def _frame_warm_up_window(self, timeout):
        """True once the window manager has framed a throwaway window within timeout seconds."""
        probe = subprocess.Popen(["xmessage", "-title", _WARM_UP, "ready"], env=self.env, stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        try:
            window = wait_for("the warm-up window", self._warm_up_windows, timeout)[0]
            wait_for("the window manager to frame the warm-up window",
                     lambda: "=" in self.x(["xprop", "-id", window, "_NET_FRAME_EXTENTS"]).stdout, timeout)
            return True
        except Timeout:
            return False
        finally:
            end_process(probe)


def down(dir):
    """Ends the detached server recorded in dir, and removes dir."""
    try:
        with open(os.path.join(dir, _STATE_FILE), encoding="utf-8") as state:
            pids = json.load(state)["pids"]
    except FileNotFoundError:
        pids = []
    for name, pid in reversed(pids):
        _end_detached(pid, name)
    shutil.rmtree(dir, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    actions = parser.add_subparsers(dest="action", required=True)
    up = actions.add_parser("up")
    up.add_argument("--state", required=True)
    up.add_argument("--wm", action="store_true")
    up.add_argument("--dpi", type=int)
    up.add_argument("--size", default="1280x1024")
    actions.add_parser("down").add_argument("--state", required=True)
    actions.add_parser("title").add_argument("which", choices=TITLES)
    window = actions.add_parser("window")
    window.add_argument("which", choices=TITLES)
    window.add_argument("--timeout", type=float, default=WAIT)
    actions.add_parser("activate").add_argument("window", type=int)
    actions.add_parser("type").add_argument("text")
    actions.add_parser("key").add_argument("keys", nargs="+")
    args = parser.parse_args()

    if args.action == "up":
        down(args.state)  # what an interrupted run left behind
        print("DISPLAY=" + XServer(args.wm, args.dpi, args.size, dir=args.state, detach=True).display)
    elif args.action == "down":
        down(args.state)
    elif args.action == "title":
        print(TITLES[args.which])
    else:
        display = Display(os.environ)
        try:
            if args.action == "window":
                print(display.wait_window(TITLES[args.which], args.timeout))
            elif args.action == "activate":
                display.activate(args.window)
            elif args.action == "type":
                display.type(args.text)
            else:
                display.key(*args.keys)
        finally:
            display.close()


if __name__ == "__main__":
    try:
        main()
    except (AssertionError, subprocess.SubprocessError, OSError) as failure:
        sys.exit(f"xharness.py: {failure}")
