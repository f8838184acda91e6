#!/usr/bin/env python3
"""End-to-end tests of the Windows exe under Wine. The tests' launcher starts Tamblo with a command line
written out in full; xdotool types into its window; Tamblo starts the tests' recorder, which writes down
the show mode and the command line it received.

  e2e.py --state DIR --tamblo EXE --launcher EXE --recorder EXE CASE
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile

import wine

WINDOW = "Tamblo v1.1"
FAILBOX = "Tamblo Input Error"
TIMEOUT = 120  # Wine's first start of a program in a prefix can take many seconds
MINIMIZED, NORMAL = "2", "1"


def winpath(path):
    """The path as Windows programs under Wine see it: Wine's drive Z: is the Unix root."""
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def title_pattern(title):
    return "^" + "".join("\\" + ch if ch in ".[]()*+?{}|^$\\" else ch for ch in title) + "$"


class Failure(AssertionError):
    pass


def expect_equal(actual, expected, what):
    if actual != expected:
        raise Failure("%s: expected %r, got %r" % (what, expected, actual))


class Session:
    """One run of Tamblo through the launcher, in a folder of its own."""

    def __init__(self, args):
        self.state = wine.load(args.state)
        self.env = wine.environment(self.state)
        self.tamblo, self.launcher, self.recorder = args.tamblo, args.launcher, args.recorder
        self.dir = tempfile.mkdtemp(prefix="tamblo-e2e-")
        self.record = os.path.join(self.dir, "record.txt")
        self.env["TAMBLO_TEST_RECORD"] = winpath(self.record)
        self.proc = None

    def recorder_path(self):
        return winpath(self.recorder)

    def start(self, tail):
        """Starts Tamblo with exactly this command tail after its quoted path."""
        env = dict(self.env, TAMBLO_TEST_COMMAND_LINE='"%s" %s' % (winpath(self.tamblo), tail))
        self.proc = subprocess.Popen([wine.WINE, self.launcher], env=env, cwd=self.dir, stdin=subprocess.DEVNULL)

    def xdotool(self, *args):
        return subprocess.run(["xdotool"] + list(args), env=self.env, capture_output=True, text=True)

    def windows(self, title):
        return self.xdotool("search", "--onlyvisible", "--name", title_pattern(title)).stdout.split()

    def focus(self, title):
        """Waits for the window with this title and activates it."""
        def shown():
            if self.proc.poll() is not None:
                raise Failure("Tamblo ended with status %d before %r was shown" % (self.proc.returncode, title))
            found = self.windows(title)
            return found[0] if found else None
        window = wine.poll(repr(title), shown, TIMEOUT)
        self.xdotool("windowactivate", "--sync", window)
        return window

    def type(self, text):
        self.xdotool("type", "--delay", "40", "--", text)

    def key(self, *keys):
        self.xdotool("key", "--delay", "80", *keys)

    def status(self):
        return self.proc.wait(TIMEOUT)

    def recorded(self):
        """The show mode and command line the recorder received, once it has written them."""
        wine.poll("the recorder's record", lambda: os.path.exists(self.record), TIMEOUT)
        with open(self.record, encoding="utf-8") as f:
            show, command = f.read().split("\n", 1)
        return show, command

    def wine_processes(self, *names):
        """Pids of this prefix's Wine processes whose command line names one of the programs."""
        tag = ("WINEPREFIX=" + self.state["prefix"]).encode()
        pids = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                with open("/proc/%s/environ" % pid, "rb") as f:
                    environ = f.read().split(b"\0")
                with open("/proc/%s/cmdline" % pid, "rb") as f:
                    cmdline = f.read().lower()
            except OSError:
                continue
            if tag in environ and any(name.encode() in cmdline for name in names):
                pids.append(int(pid))
        return pids

    def expect_nothing_started(self):
        # Whatever Tamblo started exists before Tamblo ends, so once it is gone the files tell.
        wine.poll("started programs to end", lambda: not self.wine_processes("recorder", "cmd.exe"), TIMEOUT)
        expect_equal(os.listdir(self.dir), [], "files written by a started program")

    def close(self):
        for pid in self.wine_processes("tamblo", "recorder", "cmd.exe", "launcher"):
            try:
                os.kill(pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
        shutil.rmtree(self.dir, ignore_errors=True)


def accepted_answer_arrives_as_composed(s):
    # Spaces typed around the answer are kept: two spaces after the program, one at the end.
    program = '"%s" /fixed Ünï' % s.recorder_path()
    s.start("[Your name?] [%s] [L=3]" % program)
    s.focus(WINDOW)
    s.type(" abc ")
    s.key("Return")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded(), (MINIMIZED, program + "  abc "), "show mode and command line")


def alt_o_presses_ok_and_w_opens_normally(s):
    s.start('[Name?] ["%s"] [W=Y]' % s.recorder_path())
    s.focus(WINDOW)
    s.type("blue")
    s.key("alt+o")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded(), (NORMAL, '"%s" blue' % s.recorder_path()), "show mode and command line")


def tab_moves_to_ok(s):
    s.start('[Name?] ["%s"]' % s.recorder_path())
    s.focus(WINDOW)
    s.type("blue")
    s.key("Tab", "space")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded()[1], '"%s" blue' % s.recorder_path(), "command line")


def short_answer_is_refused_and_cleared(s):
    s.start('[Name?] ["%s"] [L=3]' % s.recorder_path())
    s.focus(WINDOW)
    s.type(" ab ")
    s.key("Return")
    # The window is still there with an empty box: the next answer arrives alone.
    s.focus(WINDOW)
    s.type("abc")
    s.key("Return")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded()[1], '"%s" abc' % s.recorder_path(), "command line")


def answer_box_takes_forty_characters(s):
    s.start('[Name?] ["%s"] [L=40]' % s.recorder_path())
    s.focus(WINDOW)
    s.type("0123456789" * 4 + "abcde")
    s.key("Return")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded()[1], '"%s" %s' % (s.recorder_path(), "0123456789" * 4), "command line")


def escape_leaves_the_window_open(s):
    s.start('[Name?] ["%s"]' % s.recorder_path())
    s.focus(WINDOW)
    s.type("abc")
    s.key("Escape")
    s.focus(WINDOW)
    s.key("Return")
    expect_equal(s.status(), 0, "exit status")
    expect_equal(s.recorded()[1], '"%s" abc' % s.recorder_path(), "command line")


def alt_f4_closes_and_starts_nothing(s):
    s.start('[Name?] ["%s"]' % s.recorder_path())
    s.focus(WINDOW)
    s.type("abc")
    s.key("alt+F4")
    expect_equal(s.status(), 1, "exit status")
    s.expect_nothing_started()


def bad_command_line_shows_the_failure_box(s):
    s.start("[Your name?] no program group")
    s.focus(FAILBOX)
    expect_equal(s.windows(WINDOW), [], "query windows shown")
    s.key("Return")
    expect_equal(s.status(), 2, "exit status")


def missing_program_shows_the_failure_box_after_ok(s):
    s.start("[Name?] [%s]" % winpath(os.path.join(s.dir, "missing", "nothing.exe")))
    s.focus(WINDOW)
    s.type("abc")
    s.key("Return")
    s.focus(FAILBOX)
    s.key("Return")
    expect_equal(s.status(), 2, "exit status")
    s.expect_nothing_started()


def write_batch_file(s):
    """A batch file that hands its arguments to the recorder; it lives outside the session's folder."""
    folder = tempfile.mkdtemp(prefix="tamblo-batch-")
    path = os.path.join(folder, "Target.Bat")
    with open(path, "w", encoding="ascii", newline="\r\n") as f:
        f.write('@"%s" %%*\n' % s.recorder_path())
    return folder, path


def batch_file_receives_the_answer_as_arguments(s):
    folder, batch = write_batch_file(s)
    try:
        s.start("[Name?] [%s] [W=Y]" % winpath(batch))
        s.focus(WINDOW)
        s.type("hello big world")
        s.key("Return")
        expect_equal(s.status(), 0, "exit status")
        expect_equal(s.recorded()[1], '"%s" hello big world' % s.recorder_path(), "command line")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def batch_file_answer_with_cmd_characters_is_refused(s):
    folder, batch = write_batch_file(s)
    try:
        s.start("[Name?] [%s]" % winpath(batch))
        s.focus(WINDOW)
        s.type('a & echo pwned>pwned.txt | echo "%OS%"^!')
        s.key("Return")
        s.focus(FAILBOX)
        s.key("Return")
        expect_equal(s.status(), 2, "exit status")
        s.expect_nothing_started()
    finally:
        shutil.rmtree(folder, ignore_errors=True)


CASES = {f.__name__: f for f in [
    accepted_answer_arrives_as_composed,
    alt_o_presses_ok_and_w_opens_normally,
    tab_moves_to_ok,
    short_answer_is_refused_and_cleared,
    answer_box_takes_forty_characters,
    escape_leaves_the_window_open,
    alt_f4_closes_and_starts_nothing,
    bad_command_line_shows_the_failure_box,
    missing_program_shows_the_failure_box_after_ok,
    batch_file_receives_the_answer_as_arguments,
    batch_file_answer_with_cmd_characters_is_refused,
]}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    for name in ("state", "tamblo", "launcher", "recorder"):
        parser.add_argument("--" + name, required=True)
    parser.add_argument("case", choices=sorted(CASES))
    args = parser.parse_args()
    session = Session(args)
    try:
        CASES[args.case](session)
    except Failure as failure:
        print("FAILED:", failure)
        return 1
    finally:
        session.close()
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
