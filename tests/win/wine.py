#!/usr/bin/env python3
"""Wine for Tamblo's Windows tests: one prefix and one X display with a window manager, shared by a test
run, since a new prefix takes many seconds to start.

  wine.py --state DIR [--machine M] setup KEEPER   check that Wine runs M's exes (i386 or x86-64); create
                                                   the prefix; start a private X server with openbox, a
                                                   lasting wineserver and the keeper exe, which holds Wine's
                                                   desktop open
  wine.py --state DIR cleanup                      stop them and remove the prefix
  wine.py --state DIR run EXE [ARG...]             run a console exe under Wine and exit with its status

The prefix is a 64-bit one, as most Windows installations are; the exes are started with the Wine loader of
their own bitness, whose clients the one 64-bit wineserver serves. This machine's kernel runs no 32-bit x86
code, so the 32-bit loader runs through qemu's user-mode emulation, which scripts/setup-wine32 installs and
registers. Openbox is there because without a window manager Wine delivers no keys to its message boxes and
Alt+F4 does nothing.
"""
import argparse
import errno
import json
import os
import shutil
import subprocess
import sys
import tempfile

# The X harness is shared with the Linux tests and the scripts, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
import xharness

LOADERS = {"x86-64": "/usr/lib/wine/wine64", "i386": "/usr/lib/wine/wine"}
WINE64 = LOADERS["x86-64"]
WINESERVER = "/usr/lib/wine/wineserver"
SETUP_TIMEOUT = 300
SET_UP_32 = "bash scripts/setup-wine32 (as root) installs and registers them"


def load(state_dir):
    with open(os.path.join(state_dir, "state.json"), encoding="utf-8") as f:
        return json.load(f)


def save(state_dir, state):
    os.makedirs(state_dir, exist_ok=True)
    with open(os.path.join(state_dir, "state.json"), "w", encoding="utf-8") as f:
        json.dump(state, f)


def loader(state):
    """The Wine loader that starts the exes of this test run."""
    return state["loader"]


def check_loader(machine):
    """The loader for machine's exes, or SystemExit saying what this machine lacks to run them."""
    path = LOADERS[machine]
    if not os.path.exists(path):
        sys.exit("Wine cannot run %s exes: there is no %s; %s" % (machine, path, "wine64 is not installed"
                                                                  if machine == "x86-64" else SET_UP_32))
    try:
        result = subprocess.run([path, "--version"], stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
    except OSError as error:
        if error.errno != errno.ENOEXEC:
            raise
        sys.exit("Wine cannot run %s exes: this kernel cannot run %s, and binfmt_misc hands i386 programs to no "
                 "emulator (qemu-i386); %s" % (machine, path, SET_UP_32))
    if result.returncode != 0:
        sys.exit("Wine cannot run %s exes: %s --version failed (qemu-user before 10 cannot run it): %s; %s"
                 % (machine, path, result.stderr.decode(errors="replace").strip(), SET_UP_32))
    return path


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


def setup(state_dir, machine, keeper):
    cleanup(state_dir)  # what an interrupted run left behind
    wine = check_loader(machine)
    # Background processes get no pipe of ours, so CTest does not wait for them.
    state = {"prefix": tempfile.mkdtemp(prefix="tamblo-wine-"), "loader": wine}
    save(state_dir, state)
    state["display"] = xharness.XServer(wm=True, dir=x_state(state_dir), detach=True, timeout=60).display
    save(state_dir, state)
    env = environment(state)
    subprocess.run([WINESERVER, "-p"], env=env, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    # The 64-bit loader makes the prefix natively, 32-bit parts included.
    subprocess.run([WINE64, "wineboot", "-i"], env=env, check=True, timeout=SETUP_TIMEOUT, stdin=subprocess.DEVNULL,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Ended with the other Wine processes by wineserver -k in cleanup.
    subprocess.Popen([wine, keeper], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, start_new_session=True)
    print("Wine prefix %s on display %s, exes started by %s" % (state["prefix"], state["display"], wine))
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
    state = load(state_dir)
    return subprocess.run([loader(state)] + command, env=environment(state), stdin=subprocess.DEVNULL).returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--state", required=True, help="folder that records the prefix, display and processes")
    parser.add_argument("--machine", choices=sorted(LOADERS), default="x86-64", help="the exes' machine, for setup")
    parser.add_argument("action", choices=["setup", "cleanup", "run"])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.action == "setup":
        return setup(args.state, args.machine, args.command[0])
    if args.action == "cleanup":
        return cleanup(args.state)
    return run(args.state, args.command)


if __name__ == "__main__":
    sys.exit(main())
