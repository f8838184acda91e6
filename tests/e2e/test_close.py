"""Ending tamblo without OK: the window manager's close and signals start nothing."""

import os
import signal

from harness import XTestCase


class Close(XTestCase):

    def test_window_manager_close_starts_nothing(self):
        rows = [
            ("WM_DELETE_WINDOW", lambda window: self.x.close_window(window)),
            ("Alt+F4 under openbox", lambda window: self.x.key("alt+F4")),
        ]
        for name, close in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]") as run:
                # An acceptable answer waits in the box: closing must not start it.
                window = run.answer("abc", confirm=[])
                close(window)
                self.assertEqual(run.wait_exit(), 1)
                self.assertIsNone(run.record())
                # Nothing on stderr: the window was closed, not its X connection cut.
                self.assertEqual(run.stderr(), b"")

    def test_signal_while_waiting_starts_nothing(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(sig.name), self.start("[Name]", "[tamblo_recorder]",
                                                    preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)) as run:
                run.answer("abc", confirm=[])
                os.kill(run.proc.pid, sig)
                self.assertEqual(run.wait_exit(), 128 + sig.value)
                self.assertIsNone(run.record())
                self.assertNotIn(b"abc", run.stdout() + run.stderr())

    def test_answer_cannot_be_dumped_or_read_by_its_user(self):
        # Linux hands the files under /proc/PID of a process that is not dumpable to root: run as nobody to see it.
        nobody = 65534

        def as_nobody():
            os.setgid(nobody)
            os.setgroups([])
            os.setuid(nobody)

        with self.start("[Name]", "[tamblo_recorder]", preexec_fn=as_nobody) as run:
            run.answer("abc", confirm=[])
            self.assertEqual(os.stat(f"/proc/{run.proc.pid}/mem").st_uid, 0)
