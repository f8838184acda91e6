#!/usr/bin/env python3
"""End-to-end tests of the Windows exe under Wine. The tests' launcher starts Tamblo with a command line
written out in full; xdotool types into its window; Tamblo starts the tests' recorder, which writes down
the show mode and the command line it received.

  e2e.py --state DIR --tamblo EXE --launcher EXE --recorder EXE CASE
"""
import argparse
import os
import shutil
import sys
import tempfile

from session import FAILBOX, MINIMIZED, NORMAL, WINDOW, Failure, Session, expect_equal, winpath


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
    s.close_with(WINDOW, "alt+F4")
    expect_equal(s.status(), 1, "exit status")
    s.expect_nothing_started()


def bad_command_line_shows_the_failure_box(s):
    s.start("[Your name?] no program group")
    s.focus(FAILBOX)
    expect_equal(s.windows(WINDOW), [], "query windows shown")
    s.close_with(FAILBOX, "Return")
    expect_equal(s.status(), 2, "exit status")


def missing_program_shows_the_failure_box_after_ok(s):
    s.start("[Name?] [%s]" % winpath(os.path.join(s.dir, "missing", "nothing.exe")))
    s.focus(WINDOW)
    s.type("abc")
    s.key("Return")
    s.focus(FAILBOX)
    s.close_with(FAILBOX, "Return")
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
        s.close_with(FAILBOX, "Return")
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
