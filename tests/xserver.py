"""What the tests that drive a private X server share: waits with a deadline, the Xvfb's display name, and a
window manager that is ready to manage windows.

  python3 tests/xserver.py PID   waits until the window manager with that process id manages new windows on
                                 $DISPLAY, for shell scripts
"""

import os
import select
import subprocess
import sys
import time

WAIT = 30.0  # the deadline for any one thing to happen; generous, as CI machines are slow and shared

_WARM_UP = "e2e-warm-up"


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


def read_display(pipe_fd, xvfb, timeout=WAIT, log=None):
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


def alive(pid):
    """True while the process exists and is not a zombie."""
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return False


def _x(env, *argv):
    return subprocess.run(argv, env=env, capture_output=True, text=True, timeout=WAIT).stdout


def _warm_up_windows(env):
    return _x(env, "xdotool", "search", "--onlyvisible", "--name", f"^{_WARM_UP}$").split()


def _frame_warm_up_window(env, timeout):
    """True once the window manager has framed a throwaway window within timeout seconds."""
    probe = subprocess.Popen(["xmessage", "-title", _WARM_UP, "ready"], env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = wait_for("the warm-up window", lambda: _warm_up_windows(env), timeout)[0]
        wait_for("the window manager to frame the warm-up window",
                 lambda: "=" in _x(env, "xprop", "-id", window, "_NET_FRAME_EXTENTS"), timeout)
        return True
    except Timeout:
        return False
    finally:
        probe.terminate()
        probe.wait(WAIT)


def wait_for_window_manager(env, wm_pid, timeout=WAIT):
    """Waits until the window manager with process id wm_pid manages new windows on env's display."""
    wait_for("the window manager to start",
             lambda: not alive(wm_pid) or "window id" in _x(env, "xprop", "-root", "_NET_SUPPORTING_WM_CHECK"),
             timeout)
    if not alive(wm_pid):
        raise AssertionError("the window manager ended")
    # openbox names itself on the root window before it manages new windows, and a window mapped in between
    # never shows; once a throwaway window is framed, it has got that far. A warm-up window that fell into the
    # gap is replaced by a new one.
    wait_for("the window manager to frame a warm-up window", lambda: _frame_warm_up_window(env, 5), timeout, 0)
    wait_for("the warm-up windows to go", lambda: not _warm_up_windows(env), timeout)


if __name__ == "__main__":
    try:
        wait_for_window_manager(dict(os.environ), int(sys.argv[1]))
    except AssertionError as failure:
        sys.exit(f"xserver.py: {failure}")
