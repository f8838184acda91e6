"""Runs the real tamblo binary as a user meets it: under a private Xvfb with openbox, driven by synthetic keys.

Every test class gets an X server of its own (so CTest may run the groups in parallel), and every wait polls
for an event with a deadline: a window by title, a record file, a process's end, a screen change.
Every process started here dies with the test process (PR_SET_PDEATHSIG) and is ended by its id.
"""

import ctypes
import json
import os
import re
import select
import shutil
import signal
import struct
import subprocess
import tempfile
import time
import unittest
import zlib

TAMBLO = os.environ["TAMBLO_BIN"]
RECORDER = os.environ["TAMBLO_RECORDER"]
XPROBE = os.environ["TAMBLO_XPROBE"]

MAIN_TITLE = "Tamblo v1.1"
FAIL_TITLE = "Tamblo Input Error"
FAIL_TEXT = b"Invalid program parm, see documentation"

WAIT = 30.0  # the deadline for any one thing to happen; generous, as CI machines are slow and shared
UTF8_ENV = {"LC_ALL": "C.UTF-8"}

_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def _die_with_parent():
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


def _end(proc, grace=5.0):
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


# --- Layout: the window's boxes in twips, converted as the design says (15 twips a pixel at 96 dpi).

WINDOW = (0, 0, 6150, 1290)
PROMPT = (120, 240, 3735, 495)
ANSWR = (4020, 240, 1995, 375)
OKBUT = (4620, 780, 1035, 375)
EMSG = (120, 900, 3975, 255)


def px(twips, dpi):
    return (twips * dpi + 720) // 1440


def rect(box, dpi, inset=0):
    """A twips box as pixel bounds (x0, y0, x1, y1), shrunk by inset pixels on every side."""
    left, top, width, height = box
    x0, y0 = px(left, dpi), px(top, dpi)
    return (x0 + inset, y0 + inset, x0 + px(width, dpi) - inset, y0 + px(height, dpi) - inset)


class Shot:
    """A screenshot of a window's client area (RGB)."""

    def __init__(self, ppm):
        magic, width, height, depth, rest = ppm.split(maxsplit=4)
        if magic != b"P6" or depth != b"255":
            raise ValueError("not a P6 image")
        self.width, self.height, self.data = int(width), int(height), rest

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def pixels(self, bounds):
        """The pixels inside bounds, row by row; bounds are clipped to the image."""
        x0, y0, x1, y1 = self._clip(bounds)
        return [self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def crop(self, bounds):
        x0, y0, x1, y1 = self._clip(bounds)
        return b"".join(self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1))

    def _clip(self, bounds):
        x0, y0, x1, y1 = bounds
        return (max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1))

    def save_png(self, path):
        rows = b"".join(b"\0" + self.data[3 * self.width * y:3 * self.width * (y + 1)] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def share(pixels, colour):
    return sum(1 for p in pixels if p == colour) / max(1, len(pixels))


def dark(pixels, limit=96):
    """The pixels that are ink on a light ground: every channel below limit."""
    return [p for p in pixels if max(p) < limit]


def bluish(pixels):
    """The pixels of blue text: blue clearly above red and green."""
    return [p for p in pixels if p[2] >= 128 and p[2] - max(p[0], p[1]) >= 64]


# --- The X session.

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
                                stderr=subprocess.STDOUT, pass_fds=pass_fds, preexec_fn=_die_with_parent)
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
        if resources:
            self.x(["xrdb", "-merge"], input=resources, check=True)

    def close(self):
        for run in list(self.runs):
            run.stop()
        for proc in reversed(self.procs):
            _end(proc)
        shutil.rmtree(self.dir, ignore_errors=True)

    # X tools, always with a deadline.
    def x(self, argv, input=None, check=False, env=None):
        result = subprocess.run(argv, input=input.encode() if isinstance(input, str) else input, capture_output=True,
                                env=env or self.env, timeout=WAIT, preexec_fn=_die_with_parent)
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
        self._bind_keys({ch for ch in text if ord(ch) > 0x7E})
        self.x(["xdotool", "type", "--delay", "30", "--", text], check=True, env=dict(self.env, **UTF8_ENV))

    def _bind_keys(self, chars):
        # For a character missing from the keyboard map xdotool binds a spare key just for one press and
        # unbinds it at once; a busy client that reads the map after the unbinding loses the character. So
        # such characters get spare keys of their own here, bound for the whole session.
        if not hasattr(self, "_spare"):
            listing = self.x(["xmodmap", "-pke"], check=True).stdout
            self._spare = [int(m.group(1)) for m in re.finditer(r"^keycode\s+(\d+) =\s*$", listing, re.M)]
            self._bound = {}
        for ch in sorted(chars - self._bound.keys()):
            if not self._spare:
                raise AssertionError("no spare key left to bind " + repr(ch))
            keycode = self._spare.pop(0)
            keysym = "U%04X" % ord(ch)
            self.x(["xmodmap", "-e", f"keycode {keycode} = {keysym} {keysym}"], check=True)
            self._bound[ch] = keycode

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


# --- One run of tamblo.

class Record:
    """What the recorder received, as it wrote it."""

    def __init__(self, raw):
        self.raw = raw
        self.pid, self.ppid, self.sid, self.pgid = raw["pid"], raw["ppid"], raw["sid"], raw["pgid"]
        self.args = [bytes.fromhex(a) for a in raw["args"]]
        self.fds = raw["fds"]
        self.fd_targets = dict(zip(self.fds, (bytes.fromhex(t) for t in raw["fd_targets"])))
        self.sigblk, self.sigign = int(raw["sigblk"], 16), int(raw["sigign"], 16)


class Run:
    """tamblo started with the given arguments in an empty directory of its own, with an empty home; the
    recorder is on PATH and writes its record into this run's directory."""

    def __init__(self, session, args, env=None, pass_fds=(), preexec_fn=None, display=True):
        self.session = session
        self.dir = tempfile.mkdtemp(prefix="run-", dir=session.dir)
        self.record_path = os.path.join(self.dir, "record.json")
        self.cwd = os.path.join(self.dir, "cwd")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.cwd)
        os.mkdir(self.home)
        full_env = dict(session.env, HOME=self.home, TAMBLO_RECORD=self.record_path,
                        PATH=os.path.dirname(RECORDER) + os.pathsep + session.env.get("PATH", "/usr/bin:/bin"),
                        **UTF8_ENV)
        if not display:
            full_env.pop("DISPLAY", None)
        for name, value in (env or {}).items():
            if value is None:
                full_env.pop(name, None)
            else:
                full_env[name] = value
        self.out_path = os.path.join(self.dir, "stdout")
        self.err_path = os.path.join(self.dir, "stderr")

        def child_setup():
            _die_with_parent()
            if preexec_fn:
                preexec_fn()

        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            self.proc = subprocess.Popen([TAMBLO, *args], env=full_env, cwd=self.cwd, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err, pass_fds=pass_fds, preexec_fn=child_setup)
        session.runs.append(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Ends tamblo and anything it started that is still running, and waits for their windows to go."""
        _end(self.proc)
        record = self.record()
        if record and record.pid != self.proc.pid and alive(record.pid):
            os.kill(record.pid, signal.SIGKILL)
        if self in self.session.runs:
            self.session.runs.remove(self)
            wait_for("tamblo's windows to go",
                     lambda: not self.session.windows(MAIN_TITLE) and not self.session.windows(FAIL_TITLE))

    def wait_exit(self, timeout=WAIT):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(f"tamblo still running after {timeout:.0f} s") from None

    def running(self):
        return self.proc.poll() is None

    def stdout(self):
        with open(self.out_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self.err_path, "rb") as f:
            return f.read()

    def record(self):
        try:
            with open(self.record_path, "rb") as f:
                return Record(json.load(f))
        except FileNotFoundError:
            return None

    def wait_record(self, timeout=WAIT):
        """The record, once the started program has written it; fails at once when tamblo failed instead."""
        def probe():
            record = self.record()
            if record is None and self.running() and self.session.windows(FAIL_TITLE):
                raise AssertionError("the failure box showed instead of a start")
            if record is None and not self.running() and self.proc.returncode != 0:
                raise AssertionError(f"tamblo ended with status {self.proc.returncode} and started nothing")
            return record

        return wait_for("the started program's record", probe, timeout)

    def _window(self, title, timeout):
        def probe():
            found = self.session.windows(title)
            if not found and not self.running():
                raise AssertionError(f"tamblo ended with status {self.proc.returncode} before a window titled "
                                     f"{title!r} showed; stderr: {self.stderr()[:500]!r}")
            return found

        try:
            found = wait_for(f"a window titled {title!r}", probe, timeout)
        except AssertionError as error:
            shown = self.session.x(["xdotool", "search", "--onlyvisible", "--name", ""]).stdout.split()
            names = [self.session.title(int(w)) for w in shown]
            raise AssertionError(f"{error}; tamblo {'runs' if self.running() else 'ended'}; visible windows: {names}")
        if len(found) != 1:
            raise AssertionError(f"{len(found)} windows titled {title!r}")
        return found[0]

    def window(self, timeout=WAIT):
        """The query window, once it is mapped."""
        return self._window(MAIN_TITLE, timeout)

    def failure_box(self, timeout=WAIT):
        """The failure message box, once it is mapped."""
        return self._window(FAIL_TITLE, timeout)

    def answer(self, text, confirm=("Return",)):
        """Types text into the query window and confirms it with the given keys."""
        window = self.window()
        self.session.activate(window)
        if text:
            self.session.type(text)
        if confirm:
            self.session.key(*confirm)
        return window

    def dismiss_failure(self):
        """Waits for the failure box, presses Enter on it and returns tamblo's exit status."""
        box = self.failure_box()
        self.session.activate(box)
        self.session.key("Return")
        return self.wait_exit()

    def written(self):
        """The files and directories that appeared in tamblo's working directory and home."""
        return sorted(os.path.relpath(os.path.join(root, name), self.dir)
                      for top in (self.cwd, self.home) for root, dirs, files in os.walk(top) for name in dirs + files)


class XTestCase(unittest.TestCase):
    """A test group with an X server of its own; resources, when set, are loaded with xrdb first."""

    resources = None
    dpi = 96

    @classmethod
    def setUpClass(cls):
        cls.x = XSession(cls.resources)
        cls.addClassCleanup(cls.x.close)

    def start(self, *args, **kwargs):
        run = Run(self.x, args, **kwargs)
        self.addCleanup(run.stop)
        return run

    def assert_started_with(self, run, expected_args):
        """tamblo ended with status 0 and the recorder received exactly expected_args."""
        record = run.wait_record()
        self.assertEqual(record.args, expected_args)
        self.assertEqual(run.wait_exit(), 0)
        return record

    def assert_failed_after_ok(self, run):
        """The failure box shows with no query window left to answer, and after Enter tamblo exits 2 having
        started nothing."""
        run.failure_box()
        self.assertEqual(run.dismiss_failure(), 2)
        self.assertIsNone(run.record())

    def save_shot(self, shot, name):
        """Keeps a screenshot next to the test's output, for a person to look at when a check fails."""
        out_dir = os.environ.get("TAMBLO_E2E_SHOTS")
        if out_dir:
            os.makedirs(out_dir, exist_ok=True)
            shot.save_png(os.path.join(out_dir, re.sub(r"[^\w.-]+", "_", f"{self.id()}-{name}") + ".png"))
