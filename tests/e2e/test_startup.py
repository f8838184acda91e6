"""freedesktop.org start-up notification: Tamblo ends the launch that started it and hands the program it starts
an ID of its own that carries the time of the key press or click that confirmed the answer."""

import os
import re
import select
import subprocess

from harness import XTestCase
from screen import OKBUT, px
from xharness import WAIT, die_with_parent, end_process
from xsession import XPROBE

LAST = 'remove: ID="e2e-last-message"'


class Listener:
    """tamblo_xprobe listening on the root window for start-up notification messages."""

    def __init__(self, session):
        self.session = session
        self.proc = subprocess.Popen([XPROBE, "listen", LAST], env=session.env, stdin=subprocess.DEVNULL,
                                     stdout=subprocess.PIPE, preexec_fn=die_with_parent)
        if not select.select([self.proc.stdout], [], [], WAIT)[0] or self.proc.stdout.readline() != b"ready\n":
            end_process(self.proc)
            raise AssertionError("the listener did not start")

    def messages(self):
        """Every message sent so far: a last message of the test's own, sent now, comes after all of them."""
        self.session.x([XPROBE, "send", LAST], check=True)
        try:
            out, _ = self.proc.communicate(timeout=WAIT)
        except subprocess.TimeoutExpired:
            end_process(self.proc)
            raise AssertionError("the listener did not see the last message") from None
        return out.decode().splitlines()[:-1]


class StartupNotification(XTestCase):

    def server_time(self):
        return int(self.x.x([XPROBE, "time"], check=True).stdout)

    def window_property(self, window, name):
        out = self.x.properties(window, name)
        match = re.match(name + r"\(\w+\) = (.*)", out)
        return match.group(1) if match else None

    def test_first_window_carries_the_launch_and_ends_it(self):
        rows = [
            ("query window", ["[Name]", "[tamblo_recorder]"], lambda run: run.window(), lambda run: run.answer("ab"), 0),
            ("failure box", ["[Name]"], lambda run: run.failure_box(), lambda run: run.dismiss_failure(), 2),
        ]
        for name, args, first_window, finish, status in rows:
            with self.subTest(name):
                listener = Listener(self.x)
                time = self.server_time()
                launch = f"e2e-launch-{os.getpid()}_TIME{time}"
                with self.start(*args, env={"DESKTOP_STARTUP_ID": launch}) as run:
                    window = first_window(run)
                    self.assertEqual(self.window_property(window, "_NET_STARTUP_ID"), f'"{launch}"')
                    self.assertEqual(self.window_property(window, "_NET_WM_USER_TIME"), str(time))
                    finish(run)
                    self.assertEqual(run.wait_exit(), status)
                # One remove for Tamblo's own launch, and no new launch announced for the started program.
                self.assertEqual(listener.messages(), [f'remove: ID="{launch}"'])

    def test_started_program_gets_a_new_id_with_the_confirming_time(self):
        def press_enter(run, window):
            self.x.key("Return")

        def click_ok(run, window):
            left, top, width, height = (px(v, self.dpi) for v in OKBUT)
            self.x.x(["xdotool", "mousemove", "--window", str(window), str(left + width // 2),
                      str(top + height // 2), "click", "1"], check=True)

        rows = [
            ("Enter, launched with an ID", "spent-launch_TIME1", press_enter),
            ("click on OK, launched with an ID", "spent-launch_TIME1", click_ok),
            ("Enter, launched without an ID", None, press_enter),
        ]
        for name, launch, confirm in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]",
                                                env={"DESKTOP_STARTUP_ID": launch}) as run:
                window = run.answer("ab", confirm=())
                before = self.server_time()
                confirm(run, window)
                record = run.wait_record()
                after = self.server_time()
                self.assertEqual(run.wait_exit(), 0)
                self.assertIsNotNone(record.startup_id, "the program got no start-up ID")
                match = re.fullmatch(r"tamblo-[\w.-]*-\d+_TIME(\d+)", record.startup_id)
                self.assertIsNotNone(match, record.startup_id)
                self.assertTrue(before <= int(match.group(1)) <= after,
                                f"{record.startup_id} is not the time of the confirming event ({before}..{after})")
