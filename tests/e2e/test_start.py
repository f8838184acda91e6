"""After OK: tamblo ends at once with status 0, and the started program gets a clean start of its own."""

import os
import signal

from harness import XTestCase
from xharness import alive

# glibc's posix_spawn leaves its two internal signals (32 and 33, below SIGRTMIN) ignored in every child it
# starts; no program can use them, so they are not held against tamblo. Bit n-1 stands for signal n.
GLIBC_INTERNAL = (1 << 31) | (1 << 32)


class Start(XTestCase):

    def test_ends_at_once_while_the_program_runs(self):
        with self.start("[Name]", "[tamblo_recorder]", env={"TAMBLO_RECORD_SLEEP": "30"}) as run:
            run.answer("abc")
            self.assertEqual(run.wait_exit(timeout=10), 0)
            record = run.wait_record()
            self.assertTrue(alive(record.pid), "the started program is no longer running")
            self.assertEqual(record.args, [b"abc"])

    def test_started_program_gets_a_clean_process_state(self):
        # tamblo itself inherits a stray descriptor, a blocked signal and an ignored one; none may reach the program.
        stray = os.open(os.devnull, os.O_RDONLY)
        self.addCleanup(os.close, stray)

        def disturb():
            signal.pthread_sigmask(signal.SIG_BLOCK, {signal.SIGUSR1})
            signal.signal(signal.SIGHUP, signal.SIG_IGN)

        with self.start("[Name]", "[tamblo_recorder]", pass_fds=(stray,), preexec_fn=disturb) as run:
            run.answer("abc")
            record = run.wait_record()
            self.assertEqual(run.wait_exit(), 0)
        with self.subTest("descriptors"):
            self.assertEqual(record.fds, [0, 1, 2], record.fd_targets)
            self.assertEqual(record.fd_targets[0], b"/dev/null")
            self.assertEqual(record.fd_targets[1], run.out_path.encode())
            self.assertEqual(record.fd_targets[2], run.err_path.encode())
        with self.subTest("session"):
            self.assertEqual(record.sid, record.pid, "the program does not lead a session of its own")
            self.assertNotEqual(record.sid, os.getsid(0))
        with self.subTest("signals"):
            self.assertEqual(record.sigblk, 0, "signals blocked in the started program")
            self.assertEqual(record.sigign & ~GLIBC_INTERNAL, 0, "signals ignored in the started program")

    def test_writes_no_file_however_it_ends(self):
        rows = [
            ("after a start", ["[Name]", "[tamblo_recorder]"], lambda run: run.answer("abc"), 0),
            ("after the window is closed", ["[Name]", "[tamblo_recorder]"],
             lambda run: self.x.close_window(run.window()), 1),
            ("after the failure box", ["[Name]"], lambda run: run.dismiss_failure(), 2),
        ]
        for name, args, act, status in rows:
            with self.subTest(name), self.start(*args) as run:
                act(run)
                self.assertEqual(run.wait_exit(), status)
                self.assertEqual(run.written(), [], "tamblo wrote into its working directory or home")
