"""Runs the real tamblo binary as a user meets it: under a private Xvfb with openbox, driven by synthetic keys.

Every test class gets an X server of its own, so CTest may run the groups in parallel.
"""

import json
import os
import re
import shutil
import signal
import subprocess
import tempfile
import unittest

from xsession import XSession
from xharness import FAIL_TITLE, MAIN_TITLE, UTF8_ENV, WAIT, alive, die_with_parent, end_process, wait_for

TAMBLO = os.environ["TAMBLO_BIN"]
RECORDER = os.environ["TAMBLO_RECORDER"]

FAIL_TEXT = b"Invalid program parm, see documentation"


class Record:
    """What the recorder received, as it wrote it."""

    def __init__(self, raw):
        self.raw = raw
        self.pid, self.ppid, self.sid, self.pgid = raw["pid"], raw["ppid"], raw["sid"], raw["pgid"]
        self.args = [bytes.fromhex(a) for a in raw["args"]]
        self.fds = raw["fds"]
        self.fd_targets = dict(zip(self.fds, (bytes.fromhex(t) for t in raw["fd_targets"])))
        self.sigblk, self.sigign = int(raw["sigblk"], 16), int(raw["sigign"], 16)
        self.startup_id = self._text("startup_id")
        self.activation_token = self._text("activation_token")
        self.libdecor_plugin_dir = self._text("libdecor_plugin_dir")

    def _text(self, field):
        """An environment variable the recorder wrote in hex; None when it was not set."""
        return bytes.fromhex(self.raw[field]).decode() if field in self.raw else None


class Run:
    """tamblo started with the given arguments in an empty directory of its own, with an empty home; the
    recorder is on PATH and writes its record into this run's directory."""

    def __init__(self, session, args, env=None, pass_fds=(), preexec_fn=None, display=True, program=TAMBLO,
                 recorder=RECORDER, user=None, cwd_files=()):
        """program and recorder name the binaries to run; user, a (uid, gid) pair, is whom tamblo runs as, and
        this run's directory is then theirs; cwd_files are paths of files copied into the working directory before
        tamblo starts."""
        self.session = session
        self.dir = tempfile.mkdtemp(prefix="run-", dir=session.dir)
        self.record_path = os.path.join(self.dir, "record.json")
        self.cwd = os.path.join(self.dir, "cwd")
        self.home = os.path.join(self.dir, "home")
        os.mkdir(self.cwd)
        os.mkdir(self.home)
        for path in cwd_files:
            shutil.copy(path, self.cwd)
        as_user = {}
        if user:
            for path in (self.dir, self.cwd, self.home):
                os.chown(path, *user)
            as_user = {"user": user[0], "group": user[1], "extra_groups": []}
        full_env = dict(session.env, HOME=self.home, TAMBLO_RECORD=self.record_path,
                        PATH=os.path.dirname(recorder) + os.pathsep + session.env.get("PATH", "/usr/bin:/bin"),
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
            die_with_parent()
            if preexec_fn:
                preexec_fn()

        with open(self.out_path, "wb") as out, open(self.err_path, "wb") as err:
            # Popen changes the user before child_setup runs, which matters: a change of user clears the
            # parent-death signal.
            self.proc = subprocess.Popen([program, *args], env=full_env, cwd=self.cwd, stdin=subprocess.DEVNULL,
                                         stdout=out, stderr=err, pass_fds=pass_fds, preexec_fn=child_setup,
                                         **as_user)
        session.runs.append(self)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        """Ends tamblo and anything it started that is still running, and waits for their windows to go."""
        end_process(self.proc)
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
        def check():
            if not self.running():
                raise AssertionError(f"tamblo ended with status {self.proc.returncode} before a window titled "
                                     f"{title!r} showed; stderr: {self.stderr()[:500]!r}")

        return self.session.wait_window(title, timeout, check)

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
