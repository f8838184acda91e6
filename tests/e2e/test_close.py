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
                # An X connection that was cut, rather than closed, would also end the process with status 1.
                self.assertEqual(run.stderr(), b"")

    def test_signal_while_waiting_starts_nothing(self):
        for sig in (signal.SIGTERM, signal.SIGINT):
            with self.subTest(sig.name), self.start("[Name]", "[tamblo_recorder]",
                                                    preexec_fn=lambda: signal.signal(signal.SIGINT, signal.SIG_DFL)) as run:
                run.answer("abc", confirm=[])
                os.kill(run.proc.pid, sig)
                status = run.wait_exit()
                self.assertNotEqual(status, 0, f"status {status} after {sig.name}")
                self.assertIsNone(run.record())
                self.assertNotIn(b"abc", run.stdout() + run.stderr())
