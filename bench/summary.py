"""Turns the benchmark's raw result lines into the markdown report that bench/run prints."""
import argparse
import os
import platform
import statistics
import subprocess

# mapwatch's columns, in order.
COLUMNS = ["label", "ok", "map", "enter_exit", "enter_start", "enter_done", "rss", "cpu", "exit",
           "idle_ticks", "idle_syscalls", "drawn", "note"]
ORDER = ["tamblo", "floor", "xftfloor", "askpass", "pinentry", "zenity", "yad"]
NAMES = {"tamblo": "Tamblo", "floor": "bare Xlib window (floor)", "xftfloor": "Xlib window drawing its line with Xft (Xft floor)",
         "askpass": "X11 ssh-askpass", "pinentry": "pinentry-fltk (GETPIN)", "zenity": "zenity --entry --hide-text",
         "yad": "yad --entry --hide-text"}
# The other prompts, which Tamblo's goals compare it with; the floors are not prompts.
PROMPTS = ["askpass", "pinentry", "zenity", "yad"]
# DLLs that every Windows install has; anything else would have to ship beside the exe.
WINDOWS_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "comctl32.dll", "comdlg32.dll", "shell32.dll",
                "advapi32.dll", "msvcrt.dll", "ole32.dll", "oleaut32.dll", "shlwapi.dll", "version.dll",
                "ntdll.dll", "uxtheme.dll", "imm32.dll", "ucrtbase.dll"}


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) < len(COLUMNS) - 1:
                continue
            row = dict(zip(COLUMNS, parts + [""] * (len(COLUMNS) - len(parts))))
            for key in COLUMNS[1:-1]:
                row[key] = float(row[key])
            rows.append(row)
    return rows


def quartiles(values):
    if len(values) < 2:
        return values[0], values[0]
    q = statistics.quantiles(values, n=4, method="inclusive")
    return q[0], q[2]


def stats(rows, key):
    values = sorted(r[key] for r in rows if r[key] >= 0)
    if not values:
        return None
    q1, q3 = quartiles(values)
    return {"median": statistics.median(values), "min": values[0], "max": values[-1], "q1": q1, "q3": q3,
            "n": len(values)}


def fmt(value, unit):
    if unit == "KiB":
        return f"{value / 1024:.1f} MiB" if value >= 10240 else f"{value:.0f} KiB"
    return f"{value:.2f}" if value < 10 else f"{value:.1f}" if value < 100 else f"{value:.0f}"


def cell(s, unit):
    if s is None:
        return "n/a"
    return f"**{fmt(s['median'], unit)}** ({fmt(s['min'], unit)}–{fmt(s['max'], unit)})"


def ratio(a, b):
    if a is None or b is None or b["median"] <= 0:
        return None
    return a["median"] / b["median"]


def fmt_ratio(r):
    if r is None:
        return "n/a"
    return f"{r:.3f}" if r < 0.1 else f"{r:.2f}"


def machine():
    cpu = "unknown CPU"
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    versions = []
    for pkg in ["zenity", "yad", "pinentry-fltk", "ssh-askpass", "libfltk1.3", "xvfb"]:
        try:
            v = subprocess.run(["dpkg-query", "-W", "-f=${Version}", pkg], capture_output=True, text=True,
                               check=False).stdout.strip()
        except OSError:
            v = ""
        if v:
            versions.append(f"{pkg} {v}")
    return f"{cpu}, {os.cpu_count()} cores, Linux {platform.release()}; " + ", ".join(versions)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", required=True)
    ap.add_argument("--idle", required=True)
    ap.add_argument("--sizes", required=True)
    ap.add_argument("--count", type=int, required=True)
    ap.add_argument("--idle-seconds", type=int, required=True)
    ap.add_argument("--settle", type=int, required=True)
    ap.add_argument("--load", default="")
    a = ap.parse_args()

    rows = read_rows(a.runs)
    idle = {r["label"]: r for r in read_rows(a.idle)}
    labels = ORDER + sorted({r["label"] for r in rows} - set(ORDER))
    present = [c for c in labels if any(r["label"] == c for r in rows) or c in idle]
    good = {c: [r for r in rows if r["label"] == c and r["ok"] == 1] for c in present}
    bad = [r for r in rows if r["ok"] != 1]
    figures = [("map", "ms"), ("drawn", "ms"), ("enter_start", "ms"), ("enter_exit", "ms"), ("enter_done", "ms"),
               ("rss", "KiB"), ("cpu", "ms")]
    s = {c: {k: stats(good[c], k) for k, _ in figures} for c in present}

    print("## Start-up benchmark\n")
    print(f"{machine()}.  ")
    print(f"Xvfb at 96 dpi, no window manager, a private session bus, font and icon caches built first; "
          f"{a.count} interleaved runs per candidate after one warm-up "
          f"round; {a.settle} ms pauses after the map and after typing; load average {a.load}. "
          "Cells: **median** (min–max).\n")
    print("| Candidate | exec → window mapped (ms) | exec → prompt drawn (ms) | Enter → started program running (ms) "
          "| Enter → tool exited (ms) | Enter → both (ms) | peak RSS | CPU user+sys (ms) | good runs |")
    print("|---|---|---|---|---|---|---|---|---|")
    for c in present:
        cells = [cell(s[c][k], u) for k, u in figures]
        print(f"| {NAMES.get(c, c)} | " + " | ".join(cells) + f" | {len(good[c])}/{sum(r['label'] == c for r in rows)} |")
    print("\nexec → prompt drawn: until the window first shows text (dark pixels on a light face), checked on every "
          "Damage report of the window; the bare floor draws no text. zenity, yad, ssh-askpass and pinentry-fltk "
          "print the answer instead of starting a program (pinentry-fltk as the data line of its Assuan reply to "
          "GETPIN): their Enter figure is Enter to their exit. The floors end on Enter and start nothing.\n")

    if "tamblo" in present:
        print("### Ratios of medians (Tamblo ÷ other)\n")
        others = ["askpass", "pinentry", "zenity", "yad", "floor", "xftfloor"]
        print("| Figure | " + " | ".join(f"÷ {o}" for o in others) + " |")
        print("|---|" + "---|" * len(others))
        labels = {"map": "exec → window mapped", "drawn": "exec → prompt drawn", "enter_done": "Enter → done",
                  "rss": "peak RSS", "cpu": "CPU time"}
        for k, label in labels.items():
            rs = [fmt_ratio(ratio(s["tamblo"][k], s.get(o, {}).get(k))) if o in present else "n/a"
                  for o in others]
            print(f"| {label} | " + " | ".join(rs) + " |")
        print()

    variants = [c for c in present if c not in ORDER]
    if variants and "tamblo" in present:
        print("### Other Tamblo builds (ratio of medians to the Tamblo build above)\n")
        print("| Build | exec → window mapped | exec → prompt drawn | Enter → done | peak RSS | CPU time |")
        print("|---|---|---|---|---|---|")
        for v in variants:
            rs = [fmt_ratio(ratio(s[v][k], s["tamblo"][k])) for k in ["map", "drawn", "enter_done", "rss", "cpu"]]
            print(f"| {v} | " + " | ".join(rs) + " |")
        print()

    print(f"### Idle: {a.idle_seconds} s waiting with the window open\n")
    print(f"| Candidate | CPU ticks used in {a.idle_seconds} s (1 tick = 10 ms) "
          f"| system calls in the next {a.idle_seconds} s (strace -c -f) |")
    print("|---|---|---|")
    for c in [c for c in present if c in idle or c in ORDER]:
        r = idle.get(c)
        if r is None or r["idle_ticks"] < 0:
            print(f"| {NAMES.get(c, c)} | n/a | n/a |")
        else:
            calls = "n/a" if r["idle_syscalls"] < 0 else f"{r['idle_syscalls']:.0f}"
            print(f"| {NAMES.get(c, c)} | {r['idle_ticks']:.0f} | {calls} |")
    print()

    sizes = []
    with open(a.sizes, encoding="utf-8") as f:
        for line in f:
            name, size, stripped, links = (line.rstrip("\n").split("\t") + [""] * 4)[:4]
            sizes.append((name, int(size), int(stripped), links))
    print("### Binaries\n")
    print("| File | size | stripped | links / imports |")
    print("|---|---|---|---|")
    for name, size, stripped, links in sizes:
        n = len(links.split())
        shown = links if n <= 30 else "(" + links.split()[0] + ", " + links.split()[1] + ", ...)"
        print(f"| {name} | {size / 1024:.1f} KiB | {stripped / 1024:.1f} KiB | {n}: {shown} |")
    print()

    print("### Goals\n")
    print("| Goal | measured | met |")
    print("|---|---|---|")
    t = s.get("tamblo")

    def goal(text, measured, ok):
        print(f"| {text} | {measured} | {'n/a' if ok is None else 'yes' if ok else '**no**'} |")

    if t:
        rz = ratio(t["map"], s.get("zenity", {}).get("map"))
        goal("time to window ≤ 1/10 of zenity's", f"{fmt_ratio(rz)} of zenity's", None if rz is None else rz <= 0.1)
        rf = ratio(t["map"], s.get("floor", {}).get("map"))
        goal("time to window ≤ 2 × the bare Xlib floor", f"{fmt_ratio(rf)} × floor",
             None if rf is None else rf <= 2)
        for k, what in [("map", "window mapped"), ("drawn", "prompt drawn")]:
            rivals = {o: s[o][k]["median"] for o in PROMPTS if o in present and s[o][k]}
            first = min(rivals, key=rivals.get) if rivals else None
            mine = t[k]["median"] if t[k] else None
            goal(f"{what} sooner than every other prompt measured",
                 "n/a" if first is None or mine is None else
                 f"{mine:.1f} ms; the soonest other: {NAMES[first]}, {rivals[first]:.1f} ms",
                 None if first is None or mine is None else mine < rivals[first])
        fx = s.get("xftfloor", {}).get("drawn")
        goal("prompt drawn no later than the serial Xft floor",
             "n/a" if fx is None or t["drawn"] is None else
             f"{t['drawn']['median']:.1f} ms against {fx['median']:.1f} ms",
             None if fx is None or t["drawn"] is None else t["drawn"]["median"] <= fx["median"])
        d = t["enter_done"]
        goal("Enter → program running and Tamblo gone ≤ 10 ms (median)",
             "n/a" if d is None else f"{d['median']:.2f} ms", None if d is None else d["median"] <= 10)
        rr = ratio(t["rss"], s.get("zenity", {}).get("rss"))
        goal("peak RSS ≤ 1/5 of zenity's", f"{fmt_ratio(rr)} of zenity's", None if rr is None else rr <= 0.2)
        ti = idle.get("tamblo")
        goal(f"no CPU time while waiting {a.idle_seconds} s",
             "n/a" if ti is None else f"{ti['idle_ticks']:.0f} ticks", None if ti is None else ti["idle_ticks"] == 0)
    else:
        goal("Tamblo's figures", "Tamblo was not built", None)
    exe32 = [x for x in sizes if "mingw32" in x[0]]
    if exe32:
        name, size, _, links = exe32[0]
        foreign = [dll for dll in links.split() if dll.lower() not in WINDOWS_DLLS]
        goal("32-bit exe ≤ 100 KiB", f"{size / 1024:.1f} KiB", size <= 100 * 1024)
        goal("32-bit exe self-contained (imports only Windows' own DLLs)",
             "all system DLLs" if not foreign else "needs " + ", ".join(foreign), not foreign)
    else:
        goal("32-bit exe ≤ 100 KiB", "not built yet", None)

    if bad:
        print("\n### Failed runs (left out of the figures)\n")
        for r in bad:
            print(f"- {r['label']}: {r['note']}")


if __name__ == "__main__":
    main()
