"""The answer box's text to and from other programs on Wayland, and its pointer: copy and cut reach the clipboard,
a selection becomes the primary selection and the middle button pastes it, the pointer shows another image over the
box, and a double click selects a word. Nothing of a masked answer leaves the box.

Runs Tamblo on the tests' own compositor, which reads the client's own selections through a pipe on request and
reports the pointer images set. What did not happen is checked once Tamblo has exited, after keys that come later
and whose effect is seen: events are ordered, never timed.
"""

from screen import ANSWR, OKBUT, px
from testcomp import CompositorTestCase, hex_text, unhex
from xharness import wait_for

BOX_Y = px(ANSWR[1], 96) + px(ANSWR[3], 96) // 2
BOX_START = px(ANSWR[0], 96) + 3  # before the first character, in any font
BOX_END = px(ANSWR[0], 96) + px(ANSWR[2], 96) - 6  # past the last character of a short answer
OK_X = px(OKBUT[0], 96) + px(OKBUT[2], 96) // 2
OK_Y = px(OKBUT[1], 96) + px(OKBUT[3], 96) // 2


def primary_sets(comp, mark):
    return [event for event in comp.events_since(mark) if event.startswith("client-primary ")]


class SelectionTest(CompositorTestCase):

    def start_typed(self, text, masked):
        """tamblo with `text` typed into the answer box, masked or plain; returns the run and its window."""
        args = ["[Your name?]", "[tamblo_recorder]"] + ([] if masked else ["[P=N]"])
        run = self.start(*args)
        window = run.window()
        run.session.focus(window)
        run.session.type(text)
        return run, window

    def answer(self, run):
        """Confirms the answer with Return and gives what the started program received."""
        run.session.key("Return")
        args = run.wait_record().args
        self.assertEqual(run.wait_exit(), 0)
        return args

    def click(self, comp, window, x, button=272, time=None):
        comp.command(f"pointer {window} {x} {BOX_Y}")
        stamp = "" if time is None else f" {time}"
        comp.command(f"button {button} down{stamp}")
        comp.command(f"button {button} up{stamp}")

    def read_client(self, comp, kind, mime=""):
        """What the client's own selection or primary selection gives as mime."""
        mark = comp.mark()
        comp.command(f"read-client-{kind} {mime}".rstrip())
        return unhex(comp.wait_event(f"client-{kind}-data", since=mark).split()[1]) or b""

    def test_copy_and_cut_put_the_plain_selection_on_the_clipboard_and_nothing_of_a_masked_one(self):
        rows = [
            # keys, masked, what the clipboard gives, the answer after End and "ok"
            ("ctrl+c", False, b"secret", b"secretok"),
            ("ctrl+x", False, b"secret", b"ok"),
            ("ctrl+Insert", False, b"secret", b"secretok"),
            ("shift+Delete", False, b"secret", b"ok"),
            ("ctrl+c", True, None, b"secretok"),
            ("ctrl+x", True, None, b"secretok"),
            ("ctrl+Insert", True, None, b"secretok"),
            ("shift+Delete", True, None, b"secretok"),
        ]
        for keys, masked, copied, answer in rows:
            with self.subTest(keys=keys, masked=masked):
                run, _ = self.start_typed("secret", masked)
                comp = run.session
                comp.key("ctrl+a")
                mark = comp.mark()
                comp.key(keys)
                if copied is not None:
                    comp.wait_event("client-selection", since=mark)
                    for mime in ("text/plain;charset=utf-8", "UTF8_STRING", "text/plain"):
                        self.assertEqual(self.read_client(comp, "selection", mime), copied, mime)
                comp.key("End")
                comp.type("ok")
                self.assertEqual(self.answer(run), [answer])
                if copied is None:
                    sets = [e for e in comp.events_since(mark) if e.startswith("client-selection ")]
                    self.assertEqual(sets, [], "a masked answer reached the clipboard")

    def test_a_selection_in_the_plain_box_becomes_the_primary_selection_and_none_in_a_masked_one(self):
        def shift_arrows(comp, window):
            comp.key("shift+Left", "shift+Left")

        def drag(comp, window):
            comp.command(f"pointer {window} {BOX_START} {BOX_Y}")
            comp.command("button 272 down")
            comp.command(f"pointer {window} {BOX_END} {BOX_Y}")
            comp.command("button 272 up")

        rows = [
            # name, how, masked, what the primary selection gives at last, how often it is set (each change once)
            ("Shift+Left twice", shift_arrows, False, b"lo", 2),
            ("a drag over it all", drag, False, b"hello", 1),
            ("Shift+Left twice, masked", shift_arrows, True, None, 0),
            ("a drag over it all, masked", drag, True, None, 0),
        ]
        for name, select, masked, selected, sets in rows:
            with self.subTest(name):
                run, window = self.start_typed("hello", masked)
                comp = run.session
                mark = comp.mark()
                select(comp, window)
                if selected is not None:
                    # The last selection's source is read, not an earlier one's that it replaced.
                    wait_for("the primary selection's sets", lambda: len(primary_sets(comp, mark)) >= sets)
                    self.assertEqual(self.read_client(comp, "primary"), selected)
                self.answer(run)
                self.assertEqual(len(primary_sets(comp, mark)), sets)

    def test_the_middle_button_pastes_the_primary_selection_at_the_click(self):
        rows = [
            ("at the start", BOX_START, False, b"XYab"),
            ("at the end", BOX_END, False, b"abXY"),
            ("at the start, masked", BOX_START, True, b"XYab"),
        ]
        for name, x, masked, answer in rows:
            with self.subTest(name):
                run, window = self.start_typed("ab", masked)
                comp = run.session
                comp.command("primary " + hex_text("XY"))
                self.click(comp, window, x, button=274)
                self.assertEqual(self.answer(run), [answer])

    def test_the_pointer_image_over_the_answer_box_differs_from_the_one_elsewhere(self):
        run, window = self.start_typed("a", False)
        comp = run.session

        def cursor_after(x, y):
            mark = comp.mark()
            comp.command(f"pointer {window} {x} {y}")
            words = comp.wait_event("cursor", since=mark).split()
            self.assertEqual(words[1], str(window))
            return tuple(int(w) for w in words[2:])

        arrow = cursor_after(OK_X, OK_Y)  # set on enter, off the box
        beam = cursor_after(BOX_START, BOX_Y)
        self.assertNotEqual(beam, arrow)
        self.assertGreater(beam[2] * beam[3], 0, "no image over the box")
        self.assertEqual(cursor_after(OK_X, OK_Y), arrow)
        self.answer(run)

    def test_a_double_click_selects_the_word_under_it_and_typing_replaces_it(self):
        rows = [
            # name, masked, the second press's time and x (the first's are 1000 and BOX_END), the answer after "Z"
            ("on the last word", False, 1100, BOX_END, b"hello Z"),
            ("too slow: only a click", False, 2000, BOX_END, b"hello worldZ"),
            ("masked: all of it", True, 1100, BOX_END, b"Z"),
        ]
        for name, masked, time, x, answer in rows:
            with self.subTest(name):
                run, window = self.start_typed("hello world", masked)
                comp = run.session
                self.click(comp, window, BOX_END, time=1000)
                self.click(comp, window, x, time=time)
                comp.type("Z")
                self.assertEqual(self.answer(run), [answer])
