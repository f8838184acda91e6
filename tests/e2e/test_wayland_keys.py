"""Paste into Tamblo's Wayland window from a slow clipboard owner: one Ctrl+V pastes once, however long the owner
takes, and an owner that sends a byte at a time neither freezes the window nor holds it past the paste's deadline.

Runs Tamblo on the tests' own compositor, which owns the clipboard and writes its text to a reader a byte every
RATE_MS ms when asked to, and reports when the transfer ends and how much of it the reader took; a ping sent while
the paste is read shows whether Tamblo still answers the compositor. Events are ordered, never timed.
"""

from testcomp import CompositorTestCase, hex_text


class SlowClipboardTest(CompositorTestCase):

    def start_query(self):
        """tamblo with the answer box focused; returns the run."""
        run = self.start("[Your name?]", "[tamblo_recorder]")
        run.session.focus(run.window())
        return run

    def answer(self, run):
        """Confirms the answer with Return and gives what the started program received."""
        run.session.key("Return")
        args = run.wait_record().args
        self.assertEqual(run.wait_exit(), 0)
        return args

    def test_one_ctrl_v_pastes_once_when_the_clipboard_owner_is_slower_than_the_key_repeat(self):
        run = self.start_query()
        comp = run.session
        # The paste takes 450 ms, the repeat's delay 200 ms: the repeat comes due while the paste is read, and the
        # release of v, sent at once, must stop it.
        comp.command("repeat 25 200")
        comp.command("selection " + hex_text("xyz") + " 150")
        mark = comp.mark()
        comp.key("ctrl+v")
        comp.wait_event("clipboard-end", since=mark)
        self.assertEqual(self.answer(run), [b"xyz"])
        receives = [event for event in comp.events_since(mark) if event.startswith("clipboard-receive ")]
        self.assertEqual(len(receives), 1, receives)

    def test_a_clipboard_owner_sending_a_byte_every_200_ms_neither_freezes_the_window_nor_outlasts_the_deadline(self):
        rows = [
            # name, the owner's text (4 s at a byte every 200 ms), what the paste gives within its deadline of ~1 s
            ("no line break by the deadline: an incomplete paste gives nothing", "abcdefghijklmnopqrst", b""),
            ("a line break before the deadline: the first line", "a\nbcdefghijklmnopqrs", b"a"),
        ]
        for name, text, pasted in rows:
            with self.subTest(name):
                run = self.start_query()
                comp = run.session
                comp.command("selection " + hex_text(text) + " 200")
                mark = comp.mark()
                comp.key("ctrl+v")
                comp.wait_event("clipboard-receive", since=mark)
                comp.send("ping")
                pong = comp.wait_event("pong", since=mark)
                end = comp.wait_event("clipboard-end", since=mark)
                events = comp.events_since(mark)
                # Tamblo answers the compositor while it reads, long before the owner is through: it stops reading
                # at the deadline or the line break, and the owner finds its reader gone at its next byte.
                self.assertLess(events.index(pong), events.index(end), events)
                written, size = (int(word) for word in end.split()[1:])
                self.assertLess(written, size, "the paste read the owner's text to its end")
                # The window takes typed keys and OK afterwards.
                comp.type("ok")
                self.assertEqual(self.answer(run), [pasted + b"ok"])
