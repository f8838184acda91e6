"""The answer box's selections on X11, end to end: pastes of CLIPBOARD (Ctrl+V) and PRIMARY (the middle button) from
the test owner answering in each way an owner may, cut to one line and 40 characters, within one deadline while keys
wait their turn; copies and cuts from the plain box read back by xclip, none from the masked box; and no pasted byte
left in memory once the paste is done.

The test owner types its keys, or closes Tamblo's window, when Tamblo's request reaches it and before it answers, so
what comes during a paste is ordered by the server, never timed.
"""

import os
import unittest

from harness import XTestCase
from memscan import copies, random_answer
from screen import ANSWR, EMSG, bluish, dark, px, rect
from selectiontools import Owner
from xharness import wait_for

BOX_X = px(ANSWR[0], 96) + px(ANSWR[2], 96) // 2
BOX_Y = px(ANSWR[1], 96) + px(ANSWR[3], 96) // 2


class PasteTestCase(XTestCase):

    def owner(self, which, mode, data, action=None):
        owner = Owner(self.x, which, mode, data, action)
        self.addCleanup(owner.stop)
        return owner

    def start_shown(self, *args, typed=""):
        """tamblo asking with the given options, focused, with `typed` in the box; the run and its window."""
        run = self.start("[Your name?]", "[tamblo_recorder]", *args)
        window = run.answer(typed, confirm=())
        return run, window

    def paste(self, window, how):
        if how == "middle":
            left, top, _, _ = self.x.geometry(window)
            self.x.move_pointer(left + BOX_X, top + BOX_Y)
            self.x.x(["xdotool", "click", "2"], check=True)
        else:
            self.x.key(how)

    def clipboard(self, which="clipboard"):
        """What xclip reads of the selection as UTF8_STRING; None when nobody answers."""
        result = self.x.x(["xclip", "-o", "-selection", which, "-t", "UTF8_STRING"])
        return result.stdout.encode() if result.returncode == 0 else None


class Pasting(PasteTestCase):

    def test_a_paste_takes_each_way_an_owner_answers_cut_to_one_line_and_40_characters(self):
        rows = [
            # name, selection, how it is pasted, the owner's mode, what it offers, the answer
            ("CLIPBOARD by Ctrl+V", "clipboard", "ctrl+v", "utf8", "pasted wörds 🙂".encode(), "pasted wörds 🙂".encode()),
            ("PRIMARY by the middle button", "primary", "middle", "utf8", b"primary words", b"primary words"),
            ("STRING only, as Latin-1", "clipboard", "ctrl+v", "string", b"caf\xe9 cr\xe8me", "café crème".encode()),
            ("INCR, 5 bytes a chunk", "clipboard", "ctrl+v", "incr:5", b"an incremental paste", b"an incremental paste"),
            ("INCR from PRIMARY", "primary", "middle", "incr:3", "é🙂ж".encode(), "é🙂ж".encode()),
            ("a chunk every 50 ms", "clipboard", "ctrl+v", "slow:6:50", b"slow but in time", b"slow but in time"),
            ("several lines, cut to the first", "clipboard", "ctrl+v", "utf8", b"first line\nsecond line\n",
             b"first line"),
            ("a first line cut to 40 characters", "clipboard", "ctrl+v", "incr:7", b"0123456789" * 5 + b"\nmore",
             b"0123456789" * 4),
        ]
        for name, which, how, mode, offered, answer in rows:
            with self.subTest(name):
                owner = self.owner(which, mode, offered)
                run, window = self.start_shown("[P=N]")
                with run:
                    self.paste(window, how)
                    # Enter comes while the paste may still be read: it waits its turn.
                    self.x.key("Return")
                    self.assert_started_with(run, [answer])
                owner.stop()

    def test_keys_typed_during_a_paste_come_after_it_in_order(self):
        rows = [
            # name, the owner's mode, what it offers, the answer
            ("an owner that answers at once", "utf8", b"pasted", b"pastedq1w2"),
            ("an INCR owner", "incr:2", b"pasted", b"pastedq1w2"),
            # 40 chunks 100 ms apart take 4 s, well past the paste's deadline: nothing of them comes
            ("an owner too slow for the deadline", "slow:1:100", b"x" * 40, b"q1w2"),
            ("an owner that never answers", "never", b"pasted", b"q1w2"),
        ]
        for name, mode, offered, answer in rows:
            with self.subTest(name):
                owner = self.owner("clipboard", mode, offered, "keys:q1w2")
                run, window = self.start_shown("[P=N]")
                with run:
                    self.paste(window, "ctrl+v")
                    owner.expect("typed")
                    self.x.key("Return")
                    self.assert_started_with(run, [answer])
                owner.stop()

    def test_a_close_while_an_owner_never_answers_ends_tamblo(self):
        owner = self.owner("clipboard", "never", b"never sent", "close")
        run, window = self.start_shown()
        self.paste(window, "ctrl+v")
        owner.expect("request")
        self.assertEqual(run.wait_exit(), 1)
        self.assertIsNone(run.record())


class Copying(PasteTestCase):

    def test_copy_and_cut_put_the_plain_selection_on_the_clipboard_and_nothing_of_a_masked_one(self):
        rows = [
            # keys, masked, what the clipboard gives, the answer after End and "ok"
            ("ctrl+c", False, b"secret", b"secretok"),
            ("ctrl+x", False, b"secret", b"ok"),
            ("ctrl+Insert", False, b"secret", b"secretok"),
            ("shift+Delete", False, b"secret", b"ok"),
            ("ctrl+c", True, b"before", b"secretok"),
            ("ctrl+x", True, b"before", b"secretok"),
        ]
        for keys, masked, copied, answer in rows:
            with self.subTest(keys=keys, masked=masked):
                self.x.copy(b"before")
                run, _ = self.start_shown(*([] if masked else ["[P=N]"]), typed="secret")
                with run:
                    self.x.key("ctrl+a", keys)
                    if not masked:
                        wait_for("the copy on the clipboard", lambda: self.clipboard() == copied)
                    self.x.key("End")
                    self.x.type("ok")
                    self.x.key("Return")
                    self.assert_started_with(run, [answer])
                # xclip still owns what it had, and would have ended had Tamblo taken the clipboard.
                self.assertEqual(self.clipboard(), b"before" if masked else None)

    def test_a_selection_in_the_plain_box_becomes_primary_and_none_in_a_masked_one(self):
        for masked in (False, True):
            with self.subTest(masked=masked):
                self.owner("primary", "utf8", b"before")
                run, _ = self.start_shown(*([] if masked else ["[P=N]"]), typed="hello")
                with run:
                    self.x.key("shift+Left", "shift+Left")
                    if not masked:
                        wait_for("the selection as PRIMARY", lambda: self.clipboard("primary") == b"lo")
                    self.x.key("Return")
                    self.assert_started_with(run, [b"hello"])
                self.assertEqual(self.clipboard("primary"), b"before" if masked else None)


@unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
class Memory(PasteTestCase):
    maxDiff = None

    def test_no_pasted_byte_stays_once_the_pasted_answer_is_refused(self):
        # A first line of 30 characters, short of L=40, so refused; the second line is cut off by the paste.
        rows = [("UTF8_STRING", "utf8"), ("STRING", "string"), ("INCR", "incr:16")]
        emsg, box = rect(EMSG, self.dpi), rect(ANSWR, self.dpi, inset=2)
        for name, mode in rows:
            with self.subTest(name):
                first, second = random_answer(30, None), random_answer(30, None)
                owner = self.owner("clipboard", mode, f"{first}\n{second}".encode())
                run, window = self.start_shown("[L=40]")
                with run:
                    self.paste(window, "ctrl+v")
                    self.x.wait_shot(window, "the pasted answer", lambda s: bluish(s.pixels(box)))
                    self.x.key("Return")
                    self.x.wait_shot(window, "the refused answer",
                                     lambda s: dark(s.pixels(emsg)) and not bluish(s.pixels(box)))
                    self.assertEqual(copies(run.proc.pid, first) + copies(run.proc.pid, second), [])
                owner.stop()
