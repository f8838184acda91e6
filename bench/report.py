"""Copies a benchmark's markdown report from standard input to standard output, and writes it into its own section of
bench/REPORT.md with a line on how it was taken: when, at which commit, by which command, and whether under a
real-time policy (chrt) or nice, which users' runs are not. BENCH_REPORT names another file; empty writes none.

Usage: <benchmark> | python3 bench/report.py SECTION --command "bash bench/run 15"
"""
import argparse
import datetime
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# The environment variables that change what a benchmark measures, named in the report when set.
SETTINGS = ["BENCH_TAMBLO", "BENCH_VARIANTS", "BENCH_A11Y", "BENCH_SETTLE_MS"]


def scheduling():
    """How this process, and so the benchmark that pipes into it, was scheduled."""
    policy = os.sched_getscheduler(0)
    if policy in (os.SCHED_FIFO, os.SCHED_RR):
        name = "-f" if policy == os.SCHED_FIFO else "-r"
        priority = os.sched_getparam(0).sched_priority
        return (f"**under `chrt {name} {priority}`**: the real-time policy ran the benchmark ahead of all ordinary "
                "work, as no user's desktop runs a prompt, so these figures are a quiet machine's, not users'")
    niceness = os.getpriority(os.PRIO_PROCESS, 0)
    if niceness != 0:
        return f"at niceness {niceness}, without chrt"
    return "without chrt or nice, as users run it"


def commit():
    try:
        return subprocess.run(["git", "-C", HERE, "describe", "--always", "--dirty"], capture_output=True,
                              text=True, check=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError):
        return "unknown"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("section")
    ap.add_argument("--command", required=True)
    a = ap.parse_args()

    body = sys.stdin.read()
    sys.stdout.write(body)
    sys.stdout.flush()
    path = os.environ.get("BENCH_REPORT", os.path.join(HERE, "REPORT.md"))
    if not path:
        return
    settings = " ".join(f"{k}={os.environ[k]!r}" for k in SETTINGS if os.environ.get(k))
    when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
    stamp = (f"*Taken {when} at commit `{commit()}` by `{(settings + ' ') if settings else ''}{a.command}`, "
             f"{scheduling()}.*\n\n")
    begin, end = f"<!-- begin {a.section} -->", f"<!-- end {a.section} -->"
    with open(path, encoding="utf-8") as f:
        report = f.read()
    pattern = re.compile(re.escape(begin) + r".*?" + re.escape(end), re.S)
    if not pattern.search(report):
        print(f"bench: {path} has no section {a.section}; it is left as it was", file=sys.stderr)
        return
    # Headings one level down, so the benchmark's own sit under the report's.
    shifted = re.sub(r"^(#+) ", lambda m: "#" + m.group(1) + " ", body.strip(), flags=re.M)
    report = pattern.sub(lambda _: f"{begin}\n{stamp}{shifted}\n{end}", report, count=1)
    with open(path, "w", encoding="utf-8") as f:
        f.write(report)
    print(f"bench: the report's section {a.section} in {path} is updated", file=sys.stderr)


if __name__ == "__main__":
    main()
