"""The failure path as a user meets it: one box titled "Tamblo Input Error", then status 2 with nothing started."""

import os
import unittest

from harness import FAIL_TEXT, FAIL_TITLE, MAIN_TITLE, Run, XTestCase
from xsession import XSession

MB = 1 << 20
CHUNK = 1 << 16  # one argument may hold at most 128 KiB on Linux, so a megabyte comes as sixteen arguments


def spread(text):
    """text cut into arguments that tamblo joins again with single spaces."""
    return [text[i:i + CHUNK] for i in range(0, len(text), CHUNK)]


class Failures(XTestCase):

    def test_bad_command_line_shows_only_the_failure_box(self):
        rows = [
            ("no arguments", []),
            ("empty argument", [""]),
            ("spaces only", ["   "]),
            ("no brackets", ["Name", "tamblo_recorder"]),
            ("empty prompt", ["[ ]", "[tamblo_recorder]"]),
            ("no program group", ["[Name]"]),
            ("program group not closed", ["[Name]", "[tamblo_recorder"]),
            ("prompt group not closed", ["[Name", "[tamblo_recorder]"]),
            ("empty program", ["[Name]", "[  ]"]),
            ("L out of range", ["[Name]", "[tamblo_recorder]", "[L=70000]"]),
            ("L not closed", ["[Name]", "[tamblo_recorder]", "[L=5"]),
            ("1 MB of unclosed brackets", spread("[" * MB)),
        ]
        for name, args in rows:
            with self.subTest(name), self.start(*args) as run:
                box = run.failure_box(timeout=60)
                self.assertEqual(self.x.windows(MAIN_TITLE), [], "the query window showed")
                self.assertEqual(self.x.windows(FAIL_TITLE), [box])
                self.assertEqual(run.dismiss_failure(), 2)
                self.assertIsNone(run.record())

    def test_every_way_to_dismiss_the_failure_box_exits_2(self):
        rows = [
            ("Enter", lambda box: self.x.key("Return")),
            ("space", lambda box: self.x.key("space")),
            ("WM_DELETE_WINDOW", lambda box: self.x.close_window(box)),
            ("Alt+F4 under openbox", lambda box: self.x.key("alt+F4")),
        ]
        for name, dismiss in rows:
            with self.subTest(name), self.start("[Name]") as run:
                box = run.failure_box()
                self.x.activate(box)
                dismiss(box)
                self.assertEqual(run.wait_exit(), 2)

    def test_without_a_display_the_message_goes_to_stderr(self):
        rows = [
            ("DISPLAY unset, good command line", {"DISPLAY": None}, ["[Name]", "[tamblo_recorder]"]),
            ("DISPLAY unset, bad command line", {"DISPLAY": None}, ["[Name]"]),
            ("DISPLAY names no server", {"DISPLAY": ":4999"}, ["[Name]", "[tamblo_recorder]"]),
        ]
        for name, env, args in rows:
            with self.subTest(name), self.start(*args, env=env) as run:
                self.assertEqual(run.wait_exit(), 2)
                self.assertIn(FAIL_TEXT, run.stderr())
                self.assertNotIn(b"display", run.stderr().lower().replace(FAIL_TEXT.lower(), b""),
                                 "a toolkit message reached stderr")
                self.assertIsNone(run.record())

    def test_program_that_cannot_start_fails_after_ok(self):
        plain_file = os.path.join(self.x.dir, "not-executable")
        with open(plain_file, "w") as f:
            f.write("#!/bin/sh\necho ran\n")
        os.chmod(plain_file, 0o644)
        no_format = os.path.join(self.x.dir, "no-format")
        with open(no_format, "w") as f:
            f.write("tamblo_recorder from a shell\n")
        os.chmod(no_format, 0o755)
        rows = [
            ("missing absolute path", "/nonexistent/prog"),
            ("not on PATH", "tamblo-no-such-program"),
            ("not executable", plain_file),
            ("executable without a known format", no_format),
            ("a directory", "/tmp"),
            ("unbalanced single quote", "tamblo_recorder 'a b"),
            ("unbalanced double quote", 'tamblo_recorder "a b'),
            ("lone backslash at the end", "tamblo_recorder a\\"),
            ("empty program after quoting", "''"),
            ("empty program in double quotes", '"" tamblo_recorder'),
        ]
        for name, exepgm in rows:
            with self.subTest(name), self.start("[Name]", f"[{exepgm}]") as run:
                run.answer("abc")
                self.assert_failed_after_ok(run)
                self.assertEqual(run.stdout() + run.stderr(), b"", "tamblo printed something")

    def test_large_command_lines_are_handled_at_once(self):
        words = ("word " * (MB // 5))[:MB]
        rows = [
            ("1 MB before the groups", spread("x" * MB) + ["[Name]", "[tamblo_recorder]"]),
            ("1 MB prompt of words", spread("[" + words + "]") + ["[tamblo_recorder]"]),
            ("120 kB prompt without a blank", ["[" + "p" * 120000 + "]", "[tamblo_recorder]"]),
            ("1 MB of groups after the options", ["[Name]", "[tamblo_recorder]"] + spread("[A=1]" * (MB // 5))),
        ]
        for name, args in rows:
            with self.subTest(name), self.start(*args) as run:
                run.window(timeout=60)
                run.answer("ok")
                self.assert_started_with(run, [b"ok"])

    def test_odd_bytes_in_the_command_line_still_start_the_program(self):
        rows = [
            ("invalid UTF-8 in the prompt", [b"[\xff\xfe bad \xc3( prompt]", b"[tamblo_recorder]"], []),
            ("control characters in the prompt", [b"[\x01\x07\x1b[31mred\x7f\ttab\nline]", b"[tamblo_recorder]"], []),
            ("surrogate and overlong encodings", [b"[\xed\xa0\x80 \xc0\xaf \xf4\x90\x80\x80]", b"[tamblo_recorder]"], []),
            ("invalid UTF-8 between the groups", [b"\xff\xff", b"[Name]", b"\x80", b"[tamblo_recorder]"], []),
            ("control characters in arguments", [b"[Name]", b"[tamblo_recorder a\x01b c\x1bd e\nf]"],
             [b"a\x01b", b"c\x1bd", b"e\nf"]),
            # The command line is read as UTF-8 text, so a malformed byte reaches the program as U+FFFD.
            ("invalid UTF-8 in an argument", [b"[Name]", b"[tamblo_recorder \xffx]"], ["\ufffdx".encode()]),
        ]
        for name, args, fixed in rows:
            with self.subTest(name), self.start(*args) as run:
                run.answer("ok")
                self.assert_started_with(run, fixed + [b"ok"])


class LostDisplay(unittest.TestCase):
    """The X server goes away while the window waits: each row needs a server of its own to lose."""

    def test_lost_display_fails_with_status_2_and_starts_nothing(self):
        rows = [
            ("empty box", ""),
            ("answer typed", "abc"),
        ]
        for name, typed in rows:
            with self.subTest(name):
                session = XSession()
                self.addCleanup(session.close)
                run = Run(session, ["[Name]", "[tamblo_recorder]"])
                run.answer(typed, confirm=[])
                session.xvfb.kill()
                session.xvfb.wait()
                self.assertEqual(run.wait_exit(), 2)
                self.assertEqual(run.stderr(), FAIL_TEXT + b"\n")
                self.assertIsNone(run.record())
