"""Summarises bench/profile's raw material: probe timelines, LD_DEBUG=statistics output, an xtrace log."""
import argparse
import collections
import glob
import os
import re
import statistics


def timelines(probe_dir, label):
    """Per run: {milestone: (at_ms, duration_ms)} for the first call of each name."""
    runs = []
    for path in sorted(glob.glob(os.path.join(probe_dir, f"{label}.[0-9]*"))):
        first = {}
        totals = collections.Counter()
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split(" ", 2)
                if len(parts) < 3:
                    continue
                at, took, name = float(parts[0]), float(parts[1]), parts[2].strip()
                if name == "XNextEvent":
                    continue
                first.setdefault(name, (at, took))
                totals[name] += took
        runs.append((first, totals))
    return runs


def map_times(probe_dir, label):
    values = []
    path = os.path.join(probe_dir, f"{label}.runs")
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f:
                parts = line.split("\t")
                if len(parts) > 2 and parts[1] == "1":
                    values.append(float(parts[2]))
    return values


def print_timeline(probe_dir, label, title):
    runs = timelines(probe_dir, label)
    if not runs:
        return
    names = collections.OrderedDict()
    for first, _ in runs:
        for name, (at, _) in first.items():
            names.setdefault(name, []).append(at)
    order = sorted(names, key=lambda n: statistics.median(names[n]))
    print(f"### {title}: start-up timeline ({len(runs)} runs, medians)\n")
    print("| Milestone (first call) | starts at (ms after exec) | first call takes (ms) | all calls take (ms) |")
    print("|---|---|---|---|")
    for name in order:
        at = statistics.median(names[name])
        took = statistics.median(first[name][1] for first, _ in runs if name in first)
        total = statistics.median(totals[name] for first, totals in runs if name in first)
        print(f"| {name} | {at:.2f} | {took:.2f} | {total:.2f} |")
    maps = map_times(probe_dir, label)
    if maps:
        print(f"| MapNotify seen by the watcher | {statistics.median(maps):.2f} | | |")
    print()


def print_loader(path):
    totals, relocs, cached, loads = [], [], [], []
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.search(r"total startup time in dynamic loader: (\d+) cycles", line)
            if m:
                totals.append(int(m.group(1)))
            m = re.search(r"number of relocations: (\d+)", line)
            if m:
                relocs.append(int(m.group(1)))
            m = re.search(r"number of relocations from cache: (\d+)", line)
            if m:
                cached.append(int(m.group(1)))
            m = re.search(r"time needed to load objects: (\d+) cycles", line)
            if m:
                loads.append(int(m.group(1)))
    if not totals:
        return
    mhz = None
    with open("/proc/cpuinfo", encoding="utf-8") as f:
        for line in f:
            if line.startswith("cpu MHz"):
                mhz = float(line.split(":")[1])
                break
    ms = (lambda c: f"{c / (mhz * 1000):.2f} ms") if mhz else (lambda c: f"{c} cycles")
    print(f"### Dynamic loader (LD_DEBUG=statistics, {len(totals)} runs, medians)\n")
    print(f"- time in ld.so before main: {ms(statistics.median(totals))}, of which loading objects "
          f"{ms(statistics.median(loads))}")
    print(f"- relocations: {statistics.median(relocs):.0f} symbol lookups, "
          f"{statistics.median(cached):.0f} of them from the cache\n")


def print_xtrace(path):
    if not os.path.exists(path):
        return
    requests = collections.Counter()
    replies = collections.Counter()
    total = 0
    mapped = False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if "MapWindow" in line and "Request(" in line:
                mapped = True
                break
            m = re.search(r"Request\([0-9,]+\): (\w+)", line)
            if m:
                requests[m.group(1)] += 1
                total += 1
            m = re.search(r"Reply to (\w+)", line)
            if m:
                replies[m.group(1)] += 1
    if not total:
        return
    print("### X requests before the window maps (xtrace)\n")
    # A reply is a round trip only when the client waited for it before sending more; requests sent in one batch
    # (XInternAtoms) wait once for all their replies, which xtrace's log does not tell apart.
    print(f"{total} requests, {sum(replies.values())} of them with a reply; those not sent in a batch are round trips"
          f"{'' if mapped else ' (no MapWindow seen)'}.\n")
    print("| Request | sent | replies |")
    print("|---|---|---|")
    for name, count in sorted(requests.items(), key=lambda kv: (-replies[kv[0]], -kv[1]))[:12]:
        print(f"| {name} | {count} | {replies[name]} |")
    print()


# Start-up steps to pick out of callgrind's inclusive costs: (function as callgrind names it, what it is); steps
# callgrind did not see are left out of the table. Tamblo's own XOpenIM forwards to libX11's and callgrind counts the
# two as one, doubly, so the input method is measured at libX11's inner _XimOpenIM.
STEPS = [
    ("main", "main: everything after the dynamic loader"),
    ("tamblo::TAMBLOf::Form_Load()", "Form_Load (Tamblo's own start-up logic)"),
    ("dlopen", "dlopen (the window plugin and its libraries, the screen reader's plugin)"),
    ("tamblo::x11::ConnectX11(tamblo::widgets::Driver&, bool)", "ConnectX11: the X11 driver connects"),
    ("XOpenDisplay", "↳ XOpenDisplay"),
    ("FcInit", "FcInit (fontconfig reads its configuration; on the font set-up thread, beside the X set-up)"),
    ("fcft_from_name", "fcft_from_name (font lookup and opening)"),
    ("tamblo::x11::Redraw(tamblo::widgets::WindowId)", "Redraw (each drawing and its presentation)"),
    ("tamblo::x11::XimOpen(_XDisplay*, unsigned long)", "XimOpen (after the first drawing)"),
    ("_XimOpenIM", "↳ XOpenIM (input method; parses the locale's Compose table)"),
    ("XCreateFontSet", "↳ XCreateFontSet (the input method's font set)"),
    ("tamblo::x11::Dispatch()", "Dispatch (handling events)"),
]


def print_callgrind(path):
    if not os.path.exists(path):
        return
    costs = {}
    total = None
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+PROGRAM TOTALS", line)
            if m:
                total = int(m.group(1).replace(",", ""))
                continue
            m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+\S*?:(.+) \[(.+)\]\s*$", line)
            if m:
                name = m.group(2)
                name = re.sub(r"@@GLIBC\S*$", "", name)
                costs.setdefault(name, int(m.group(1).replace(",", "")))
    if not total or "main" not in costs:
        return
    print("### Instructions executed until the window waits for input (callgrind)\n")
    print("Instruction counts do not depend on the machine's load; waiting on the X server and the kernel's "
          "work (exec, page faults) are not in them.\n")
    print("| Step | instructions | share |")
    print("|---|---|---|")
    print(f"| whole run | {total / 1e6:.1f} M | 100% |")
    before = total - costs["main"]
    print(f"| before main: dynamic loading and relocation, constructors | {before / 1e6:.2f} M | "
          f"{100 * before / total:.1f}% |")
    for fn, label in STEPS:
        if fn in costs:
            print(f"| {label} | {costs[fn] / 1e6:.2f} M | {100 * costs[fn] / total:.1f}% |")
    print()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--probe", required=True)
    ap.add_argument("--ld", required=True)
    ap.add_argument("--xtrace", required=True)
    ap.add_argument("--callgrind", required=True)
    a = ap.parse_args()
    print("## Where Tamblo's start-up time goes\n")
    print_timeline(a.probe, "tamblo", "Tamblo")
    print_timeline(a.probe, "floor", "Bare Xlib window (floor)")
    print_loader(a.ld)
    print_xtrace(a.xtrace)
    print_callgrind(a.callgrind)


if __name__ == "__main__":
    main()
