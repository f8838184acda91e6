#!/usr/bin/env python3
"""Wine for Tamblo's Windows tests: one prefix and one X display with a window manager, shared by a test
run, since a new prefix takes many seconds to start.

  wine.py --state DIR setup KEEPER       create the prefix; start a private X server with openbox, a lasting
                                         wineserver and the keeper exe, which holds Wine's desktop open
  wine.py --state DIR cleanup            stop them and remove the prefix
  wine.py --state DIR run EXE [ARG...]   run a console exe under Wine and exit with its status

Wine's 64-bit loader is started directly: this machine's kernel runs no 32-bit code. Openbox is there
because without a window manager Wine delivers no keys to its message boxes and Alt+F4 does nothing.
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

# The X harness is shared with the Linux tests and the scripts, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import xharness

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


def x_state(state_dir):
    """The folder that records the private X server."""
    return os.path.join(state_dir, "x")


def setup(state_dir, keeper):
    cleanup(state_dir)  # what an interrupted run left behind
    # Background processes get no pipe of ours, so CTest does not wait for them.
    state = {"prefix": tempfile.mkdtemp(prefix="tamblo-wine-")}
    save(state_dir, state)
    state["display"] = xharness.XServer(wm=True, dir=x_state(state_dir), detach=True, timeout=60).display
    save(state_dir, state)
    env = environment(state)
    subprocess.run([WINESERVER, "-p"], env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    subprocess.run([WINE, "wineboot", "-i"], env=env, check=True, timeout=SETUP_TIMEOUT, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Ended with the other Wine processes by wineserver -k in cleanup.
    subprocess.Popen([WINE, keeper], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    print("Wine prefix %s on display %s" % (state["prefix"], state["display"]))
    return 0


def cleanup(state_dir):
    try:
        state = load(state_dir)
    except FileNotFoundError:
        state = None
    if state and "display" in state:
        subprocess.run([WINESERVER, "-k"], env=environment(state), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    xharness.down(x_state(state_dir))
    if state:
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
