"""The X11 driver's selections on a window of their own (the selection host): reading PRIMARY and CLIPBOARD from
owners that answer in each way an owner may, within one deadline while keys stay queued in order, and owning them
for other clients, with the copies and the pasted bytes gone from memory once they are done with.

The test owner types its keys, or closes the reader's window, when the request reaches it and before it answers, so
everything that comes during a read is ordered by the server, never timed.
"""

import os
import subprocess
import unittest

from harness import XTestCase
from memscan import copies, random_answer
from selectiontools import Host, Owner
from xharness import WAIT, die_with_parent, wait_for


class SelectionTestCase(XTestCase):

    def host(self):
        host = Host(self.x)
        self.addCleanup(host.stop)
        return host

    def owner(self, which, mode, data, action=None):
        owner = Owner(self.x, which, mode, data, action)
        self.addCleanup(owner.stop)
        return owner

    def xclip(self, which, target):
        """What xclip reads of the selection as target: its status and the bytes."""
        result = subprocess.run(["xclip", "-o", "-selection", which, "-t", target], env=self.x.env,
                                capture_output=True, timeout=WAIT, preexec_fn=die_with_parent)
        return result.returncode, result.stdout

    def x_bytes(self, which, target):
        return self.xclip(which, target)[1]


class Reading(SelectionTestCase):

    def test_each_way_of_answering_gives_the_first_line(self):
        rows = [
            # name, selection, the owner's mode, what it offers, what the read gives
            ("UTF8_STRING", "clipboard", "utf8", "pasted wörds 🙂".encode(), "pasted wörds 🙂".encode()),
            ("the primary selection", "primary", "utf8", b"primary words", b"primary words"),
            ("STRING only, read as Latin-1", "clipboard", "string", b"caf\xe9 cr\xe8me", "café crème".encode()),
            ("INCR, 7 bytes a chunk", "clipboard", "incr:7", b"abcdefghij" * 5, b"abcdefghij" * 5),
            ("INCR, characters split across chunks", "primary", "incr:1", "é🙂ж".encode(), "é🙂ж".encode()),
            ("INCR, a chunk every 40 ms", "clipboard", "slow:8:40", b"slowly but in time", b"slowly but in time"),
            ("several lines", "clipboard", "utf8", b"first line\nsecond line\n", b"first line"),
            ("several lines through INCR", "clipboard", "incr:4", b"one\r\ntwo\nthree" * 100, b"one"),
            ("control characters dropped", "clipboard", "utf8", b"tab\there", b"tabhere"),
        ]
        host = self.host()
        for name, which, mode, offered, expected in rows:
            with self.subTest(name):
                owner = self.owner(which, mode, offered)
                self.assertEqual(host.read(which), (expected, []))
                owner.stop()

    def test_nothing_comes_from_no_owner_or_a_refusal(self):
        host = self.host()
        # A primary selection with no owner at all.
        self.assertEqual(host.read("primary"), (b"", []))
        # An owner with nothing to offer.
        owner = self.owner("clipboard", "utf8", b"")
        self.assertEqual(host.read("clipboard"), (b"", []))
        owner.stop()

    def test_keys_that_come_during_a_read_stay_queued_in_order(self):
        rows = [
            # name, the owner's mode, what it offers, what the read gives
            ("an answer at once", "utf8", b"pasted", b"pasted"),
            ("an INCR answer", "incr:2", b"pasted", b"pasted"),
            ("an owner that never answers", "never", b"pasted", b""),
            # 40 chunks 100 ms apart take 4 s, well past the read's deadline
            ("an owner too slow for the deadline", "slow:1:100", b"x" * 40, b""),
        ]
        host = self.host()
        for name, mode, offered, expected in rows:
            with self.subTest(name):
                owner = self.owner("clipboard", mode, offered, "keys:q1w2")
                self.assertEqual(host.read("clipboard"), (expected, ["q", "1", "w", "2"]))
                owner.stop()

    def test_a_close_request_during_a_read_is_handled_then_and_ends_it(self):
        host = self.host()
        self.owner("clipboard", "never", b"never sent", "close")
        host.send("read clipboard")
        # The message is handled while the read waits, so it is written before the read's end.
        self.assertEqual(host.expect("message"), "message WM_PROTOCOLS")
        self.assertEqual(host.expect("read"), "read ")

    def test_a_selection_the_host_owns_itself_is_answered_during_its_own_read(self):
        host = self.host()
        host.own("clipboard", "own wörds".encode())
        self.assertEqual(host.read("clipboard"), ("own wörds".encode(), []))


class Owning(SelectionTestCase):

    def test_each_target_is_answered_or_refused(self):
        rows = [
            # name, the text owned, target, what xclip reads (None: refused)
            ("UTF8_STRING", "héllo wörld Ā🙂", "UTF8_STRING", "héllo wörld Ā🙂"),
            ("STRING as Latin-1", "héllo", "STRING", "héllo".encode("latin-1")),
            ("STRING with what Latin-1 lacks", "aĀ🙂b", "STRING", b"a??b"),
            ("TEXT as STRING where Latin-1 holds it", "héllo", "TEXT", "héllo".encode("latin-1")),
            ("TEXT as UTF-8 where it does not", "aĀb", "TEXT", "aĀb".encode()),
            ("an image", "plain", "image/png", None),
        ]
        host = self.host()
        for which in ("clipboard", "primary"):
            for name, text, target, expected in rows:
                with self.subTest(f"{which}, {name}"):
                    host.own(which, text.encode())
                    status, read = self.xclip(which, target)
                    if expected is None:
                        self.assertNotEqual(status, 0)
                        self.assertEqual(read, b"")
                    else:
                        self.assertEqual(read, expected.encode() if isinstance(expected, str) else expected)

    def test_targets_lists_the_text_types_and_the_timestamp(self):
        host = self.host()
        host.own("clipboard", b"listed")
        listed = self.x_bytes("clipboard", "TARGETS").decode().split()
        self.assertEqual(sorted(listed), sorted(["TARGETS", "UTF8_STRING", "STRING", "TEXT", "TIMESTAMP"]))

    def test_another_owner_takes_the_selection_from_the_host(self):
        host = self.host()
        host.own("primary", b"first owner")
        self.x.spawn(["xclip", "-quiet", "-selection", "primary", "-i", "/dev/null"])
        self.assertEqual(host.expect("cleared"), "cleared primary")
        wait_for("xclip's empty primary selection", lambda: self.x_bytes("primary", "UTF8_STRING") == b"")


@unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
class Memory(SelectionTestCase):
    maxDiff = None

    def test_pasted_bytes_are_gone_once_the_read_is_done(self):
        rows = [
            ("UTF8_STRING", "utf8"),
            ("STRING", "string"),
            ("INCR", "incr:16"),
        ]
        host = self.host()
        for name, mode in rows:
            with self.subTest(name):
                first, second = random_answer(30, None), random_answer(30, None)
                owner = self.owner("clipboard", mode, f"{first}\n{second}".encode())
                self.assertEqual(host.read("clipboard"), (first.encode(), []))
                owner.stop()
                self.assertEqual(copies(host.proc.pid, first) + copies(host.proc.pid, second), [])

    def test_an_owned_copy_is_wiped_when_replaced_and_when_taken(self):
        host = self.host()
        old, new = random_answer(30, None), random_answer(30, None)
        host.own("clipboard", old.encode())
        self.assertEqual(self.x_bytes("clipboard", "UTF8_STRING"), old.encode())
        host.own("clipboard", new.encode())
        self.assertEqual(self.x_bytes("clipboard", "UTF8_STRING"), new.encode())
        self.assertEqual(copies(host.proc.pid, old), [])
        self.assertNotEqual(copies(host.proc.pid, new), [], "the scan finds the copy while it is owned")
        self.x.spawn(["xclip", "-quiet", "-selection", "clipboard", "-i", "/dev/null"])
        self.assertEqual(host.expect("cleared"), "cleared clipboard")
        self.assertEqual(copies(host.proc.pid, new), [])
