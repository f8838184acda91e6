#!/usr/bin/env python3
"""Wine for Tamblo's Windows tests: one prefix and one X display with a window manager, shared by a test
run, since a new prefix takes many seconds to start.

  wine.py --state DIR setup KEEPER       create the prefix; start Xvfb, openbox, a lasting wineserver and
                                         the keeper exe, which holds Wine's desktop open
  wine.py --state DIR cleanup            stop them and remove the prefix
  wine.py --state DIR run EXE [ARG...]   run a console exe under Wine and exit with its status

Wine's 64-bit loader is started directly: this machine's kernel runs no 32-bit code. Openbox is there
because without a window manager Wine delivers no keys to its message boxes and Alt+F4 does nothing.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

# The part shared with the Linux tests sits one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from xserver import read_display, wait_for_window_manager

WINE = "/usr/lib/wine/wine64"
WINESERVER = "/usr/lib/wine/wineserver"
SETUP_TIMEOUT = 300


def load(state_dir):
    with open(os.path.join(state_dir, "state.json"), encoding="utf-8") as f:
        return json.load(f)


def save(state_dir, state):
    os.makedirs(state_dir, exist_ok=True)
    with open(os.path.join(state_dir, "state.json"), "w", encoding="utf-8") as f:
        json.dump(state, f)


def environment(state):
    env = dict(os.environ)
    env.update({
        "WINEPREFIX": state["prefix"],
        "WINEARCH": "win64",
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",  # no offer to install Mono or Gecko
        "DISPLAY": state["display"],
    })
    return env


def start_display():
    """Starts Xvfb on a free display number, which Xvfb itself picks and reports."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_end)
    return xvfb.pid, read_display(read_end, xvfb)


def setup(state_dir, keeper):
    cleanup(state_dir)  # what an interrupted run left behind
    # Background processes get no pipe of ours, so CTest does not wait for them.
    state = {"prefix": tempfile.mkdtemp(prefix="tamblo-wine-"), "pids": {}}
    state["pids"]["Xvfb"], state["display"] = start_display()
    save(state_dir, state)
    env = environment(state)
    openbox = subprocess.Popen(["openbox"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL, start_new_session=True)
    state["pids"]["openbox"] = openbox.pid
    save(state_dir, state)
    wait_for_window_manager(env, openbox.pid, 60)
    subprocess.run([WINESERVER, "-p"], env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run([WINE, "wineboot", "-i"], env=env, check=True, timeout=SETUP_TIMEOUT, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Ended with the other Wine processes by wineserver -k in cleanup.
    subprocess.Popen([WINE, keeper], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    print("Wine prefix %s on display %s" % (state["prefix"], state["display"]))
    return 0


def stop(pid, name):
    """Stops a process this script started, if that pid still names it."""
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            if name.encode() not in f.read():
                return
        os.kill(pid, signal.SIGTERM)
    except (FileNotFoundError, ProcessLookupError):
        pass


def cleanup(state_dir):
    try:
        state = load(state_dir)
    except FileNotFoundError:
        return 0
    subprocess.run([WINESERVER, "-k"], env=environment(state), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    for name, pid in state["pids"].items():
        stop(pid, name)
    shutil.rmtree(state["prefix"], ignore_errors=True)
    os.remove(os.path.join(state_dir, "state.json"))
    return 0


def run(state_dir, command):
    return subprocess.run([WINE] + command, env=environment(load(state_dir)), stdin=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--state", required=True, help="folder that records the prefix, display and processes")
    parser.add_argument("action", choices=["setup", "cleanup", "run"])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.action == "setup":
        return setup(args.state, args.command[0])
    if args.action == "cleanup":
        return cleanup(args.state)
    return run(args.state, args.command)


if __name__ == "__main__":
    sys.exit(main())
