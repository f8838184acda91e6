"""Tamblo's start-up on a sway desktop: exec → first frame of native Tamblo (its Wayland window), of Tamblo through
Xwayland (TAMBLO_BACKEND=x11) and of zenity on Wayland, in the tests' headless sway session
(tests/e2e/swaysession.py). Prints a markdown report on standard output; progress goes to standard error.

The first frame is the moment sway announces the window on its IPC socket (the window event "new"): sway sends it
when it maps the view, and wlroots maps an xdg toplevel, and an Xwayland window, on the first commit of its surface
that carries a buffer. This watcher reads sway's socket itself and stamps each event with CLOCK_MONOTONIC as it
arrives; the exec time is stamped just before the fork. See bench/README.md.
"""

import argparse
import json
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests", "e2e"))
sys.path.insert(0, os.path.join(HERE, os.pardir, "tests"))
sys.path.insert(0, HERE)

from summary import cell, fmt, fmt_ratio, machine, ratio, stats  # noqa: E402
from swaysession import SwaySession  # noqa: E402
from xharness import MAIN_TITLE  # noqa: E402

ZENITY_TITLE = "Bench zenity"
ORDER = ["native", "xwayland", "zenity"]
NAMES = {"native": "Tamblo, native Wayland", "xwayland": "Tamblo through Xwayland (TAMBLO_BACKEND=x11)",
         "zenity": "zenity --entry --hide-text (GDK_BACKEND=wayland)"}
# The shell sway must report for each candidate's window, so that a front end falling back shows as a failed run.
SHELLS = {"native": "xdg_shell", "xwayland": "xwayland", "zenity": "xdg_shell"}
TIMEOUT = 30.0

IPC_MAGIC = b"i3-ipc"
IPC_COMMAND, IPC_SUBSCRIBE = 0, 2
IPC_EVENT_WINDOW = 0x80000003


def log(text):
    print(f"bench: {text}", file=sys.stderr, flush=True)


class Ipc:
    """One connection to sway's IPC socket (the i3 protocol: magic, payload length, type, JSON payload)."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(path)
        self.buffer = b""

    def send(self, kind, payload):
        data = payload.encode()
        self.sock.sendall(IPC_MAGIC + struct.pack("=II", len(data), kind) + data)

    def _take(self, n, deadline):
        while len(self.buffer) < n:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.sock], [], [], left)[0]:
                return None
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError("sway closed its IPC socket")
            self.buffer += chunk
        taken, self.buffer = self.buffer[:n], self.buffer[n:]
        return taken

    def receive(self, deadline):
        """The next message as (kind, JSON, the CLOCK_MONOTONIC ns its header was complete at), or None by the
        deadline."""
        header = self._take(14, deadline)
        if header is None:
            return None
        stamp = time.monotonic_ns()
        length, kind = struct.unpack("=II", header[6:])
        body = self._take(length, time.monotonic() + TIMEOUT)
        return kind, json.loads(body), stamp

    def request(self, kind, payload):
        self.send(kind, payload)
        reply = self.receive(time.monotonic() + TIMEOUT)
        if reply is None:
            raise TimeoutError(f"sway did not answer {payload!r}")
        return reply[1]


def start_bus(session):
    """A session bus of the session's user, as a desktop has: GTK and Tamblo ask it about assistive technology, and
    it activates the accessibility bus on request."""
    bus = session.spawn_as_user(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                                stdout=subprocess.PIPE, name="dbus")
    if not select.select([bus.stdout], [], [], TIMEOUT)[0]:
        raise TimeoutError("dbus-daemon gave no address")
    return bus.stdout.readline().decode().strip()


def install_variants(session):
    """Copies each of BENCH_VARIANTS' builds ("name=/path/to/tamblo ...", its plugins at ../lib/tamblo as in a build
    tree) into the session's folder, readable by the session's user, and names it a native candidate."""
    variants = {}
    for item in os.environ.get("BENCH_VARIANTS", "").split():
        name, path = item.split("=", 1)
        tree = os.path.join(session.dir, "variant-" + name)
        os.makedirs(os.path.join(tree, "src"))
        shutil.copytree(os.path.join(os.path.dirname(path), os.pardir, "lib", "tamblo"),
                        os.path.join(tree, "lib", "tamblo"))
        variants["native " + name] = shutil.copy2(path, os.path.join(tree, "src", "tamblo"))
        for root, dirs, _ in os.walk(tree):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        os.chmod(tree, 0o755)
        NAMES["native " + name] = f"Tamblo, native Wayland ({name}: {path})"
        SHELLS["native " + name] = "xdg_shell"
        ORDER.insert(ORDER.index("xwayland"), "native " + name)
    return variants


def candidates(session, bus, variants):
    env = dict(session.env, DBUS_SESSION_BUS_ADDRESS=bus)
    args = ["[Your name?]", "[/bin/true]", "[L=3]"]
    tamblo = [session.tamblo, *args]
    return {
        **{name: ([path, *args], MAIN_TITLE, env) for name, path in variants.items()},
        "native": (tamblo, MAIN_TITLE, env),
        "xwayland": (tamblo, MAIN_TITLE, dict(env, TAMBLO_BACKEND="x11")),
        "zenity": (["zenity", "--entry", "--hide-text", "--title", ZENITY_TITLE, "--text", "Your name?"],
                   ZENITY_TITLE, dict(env, GDK_BACKEND="wayland")),
    }


def peak_rss(pid):
    """The process's peak resident set (KiB) since its exec: VmHWM, since wait4's ru_maxrss would count the image of
    this Python process that the child was forked from."""
    try:
        with open(f"/proc/{pid}/status", encoding="utf-8") as status:
            for line in status:
                if line.startswith("VmHWM:"):
                    return float(line.split()[1])
    except OSError:
        pass
    return -1.0


def run_one(session, events, commands, name, argv, title, env, settle):
    """Starts one candidate as the session's user and returns its row: exec → first frame (ms), peak RSS (KiB) when
    its window is closed, CPU (ms) up to its exit, and a note that is empty when the run was good."""
    row = {"label": name, "map": -1.0, "rss": -1.0, "cpu": -1.0, "launch": -1.0, "note": ""}
    with open(os.path.join(session.dir, name + ".log"), "ab") as err:
        t0 = time.monotonic_ns()
        proc = subprocess.Popen(argv, env=env, cwd=session.dir, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=err, user=session.user[0] if session.user else None,
                                group=session.user[1] if session.user else None,
                                extra_groups=[] if session.user else None)
    # Popen returns once the exec has succeeded: an upper bound on what the fork and the change of user add.
    row["launch"] = (time.monotonic_ns() - t0) / 1e6
    window = None
    deadline = time.monotonic() + TIMEOUT
    while window is None:
        message = events.receive(deadline)
        if message is None:
            row["note"] = f"no window within {TIMEOUT:.0f} s"
            break
        kind, event, stamp = message
        con = event.get("container", {})
        if kind == IPC_EVENT_WINDOW and event.get("change") == "new" and (
                con.get("pid") == proc.pid or con.get("name") == title):
            window = con
            row["map"] = (stamp - t0) / 1e6
            if con.get("shell") != SHELLS[name]:
                row["note"] = f"its window's shell is {con.get('shell')}, not {SHELLS[name]}"
    if window is not None:
        time.sleep(settle / 1000)
        row["rss"] = peak_rss(proc.pid)
        commands.request(IPC_COMMAND, f"[con_id={window['id']}] kill")
    pidfd = os.pidfd_open(proc.pid)
    if not select.select([pidfd], [], [], 10.0)[0]:
        row["note"] = row["note"] or "still running 10 s after its window was closed"
        proc.send_signal(signal.SIGKILL)
    os.close(pidfd)
    _, _, usage = os.wait4(proc.pid, 0)
    proc.returncode = 0  # reaped here, for wait4's rusage
    row["cpu"] = (usage.ru_utime + usage.ru_stime) * 1e3
    # Its window (an Xwayland one may outlive its client a moment) is gone before the next candidate starts.
    deadline = time.monotonic() + 2.0
    while window is not None:
        message = events.receive(deadline)
        if message is None:
            break
        if message[0] == IPC_EVENT_WINDOW and message[1].get("change") == "close" and \
                message[1].get("container", {}).get("id") == window["id"]:
            break
    return row


def report(rows, runs, settle, load):
    good = {c: [r for r in rows if r["label"] == c and not r["note"]] for c in ORDER}
    s = {c: {k: stats(good[c], k) for k in ("map", "rss", "cpu")} for c in ORDER}
    print("## Start-up benchmark on sway\n")
    versions = []
    for pkg in ["sway", "xwayland", "zenity"]:
        v = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True, text=True,
                           check=False).stdout.strip()
        if v:
            versions.append(f"{pkg} {v}")
    print(f"{machine().split('; ')[0]}; {', '.join(versions)}.  ")
    print(f"sway's headless backend (pixman renderer) with Xwayland, a private session bus; {runs} interleaved runs "
          f"per candidate after one warm-up round; windows closed {settle} ms after their first frame; load average "
          f"{load}. Cells: **median** (min–max).\n")
    print("| Candidate | exec → first frame (ms) | peak RSS | CPU user+sys (ms) | good runs |")
    print("|---|---|---|---|---|")
    for c in ORDER:
        cells = [cell(s[c]["map"], "ms"), cell(s[c]["rss"], "KiB"), cell(s[c]["cpu"], "ms")]
        print(f"| {NAMES[c]} | " + " | ".join(cells) + f" | {len(good[c])}/{sum(r['label'] == c for r in rows)} |")
    print("\nexec → first frame: from just before the fork of the candidate to sway's window event \"new\", which "
          "sway sends when the window's surface first commits a buffer (for Xwayland, the buffer Xwayland commits "
          "for the X window). Peak RSS: the candidate's VmHWM when its window is closed; CPU: its user and system time "
          "up to its exit (wait4). Both are the candidate's own process, without sway's or Xwayland's share.\n")

    launch = stats(rows, "launch")
    if launch:
        print(f"The watcher's own share: its fork, change of user and exec took **{fmt(launch['median'], 'ms')}** ms "
              f"({fmt(launch['min'], 'ms')}–{fmt(launch['max'], 'ms')}) until the exec had succeeded; sway's event "
              "reaches it through one socket read.\n")

    print("### Goals\n")
    print("| Goal | measured | met |")
    print("|---|---|---|")
    n, x, z = s["native"]["map"], s["xwayland"]["map"], s["zenity"]["map"]
    ok = None if n is None or x is None else n["median"] <= x["median"]
    print("| native first frame no later than through Xwayland | "
          + ("n/a" if ok is None else f"{n['median']:.1f} ms against {x['median']:.1f} ms")
          + f" | {'n/a' if ok is None else 'yes' if ok else '**no**'} |")
    rz = ratio(n, z)
    print(f"| native first frame ≤ 1/10 of zenity's | {fmt_ratio(rz)} of zenity's "
          f"| {'n/a' if rz is None else 'yes' if rz <= 0.1 else '**no**'} |")
    bad = [r for r in rows if r["note"]]
    if bad:
        print("\n### Failed runs (left out of the figures)\n")
        for r in bad:
            print(f"- {r['label']}: {r['note']}")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("runs", type=int, nargs="?", default=15)
    ap.add_argument("--settle", type=int, default=int(os.environ.get("BENCH_SETTLE_MS", "300")))
    a = ap.parse_args()
    load_before = open("/proc/loadavg", encoding="utf-8").read().split()[0]
    session = SwaySession()
    try:
        bus = start_bus(session)
        sock = session.env["SWAYSOCK"]
        events, commands = Ipc(sock), Ipc(sock)
        if not events.request(IPC_SUBSCRIBE, '["window"]').get("success"):
            raise RuntimeError("sway refused the subscription to window events")
        cands = candidates(session, bus, install_variants(session))
        log(f"sway on {session.env['WAYLAND_DISPLAY']}, Xwayland on {session.display}; warm-up round (not counted)")
        for c in ORDER:
            run_one(session, events, commands, c, *cands[c], a.settle)
        rows = []
        for i in range(a.runs):
            log(f"round {i + 1}/{a.runs}")
            # Each round starts with a different candidate, so that none always follows the same neighbour.
            for j in range(len(ORDER)):
                c = ORDER[(i + j) % len(ORDER)]
                rows.append(run_one(session, events, commands, c, *cands[c], a.settle))
    finally:
        session.close()
    load_after = open("/proc/loadavg", encoding="utf-8").read().split()[0]
    report(rows, a.runs, a.settle, f"{load_before} before, {load_after} after")


if __name__ == "__main__":
    main()
