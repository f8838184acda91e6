"""An input method on Tamblo's Wayland window, through text-input-v3 on the tests' own compositor: its text leaves
no copy in tamblo's memory once the answer is refused or its start failed, it reaches the answer only while text
input is enabled, and while the answer is masked neither the drawn composition nor the cursor rectangle the method
is told shows what was typed."""

import os
import re
import unittest

from memscan import copies, random_answer
from screen import ANSWR, EMSG, Shot, bluish, dark, rect
from testcomp import CompositorTestCase, hex_text
from xharness import wait_for

DPI = 96  # the compositor's one output has a scale of 1
# text-input-v3's content purpose and hints for a password: purpose password, hints hidden_text | sensitive_data.
PASSWORD_TYPE = "text-input content-type 192 8"
NORMAL_TYPE = "text-input content-type 0 0"


class InputMethod(CompositorTestCase):
    maxDiff = None

    def ready(self, *args):
        """tamblo with the arguments, its window focused and text input enabled for the answer box."""
        run = self.start(*args)
        window = run.window()
        mark = run.session.mark()
        run.session.focus(window)
        run.session.wait_event("text-input enable", since=mark)
        return run, window

    @staticmethod
    def method_sends(comp, commit=None, preedit=None, done="im-done"):
        """The input method's events: a composition and committed text, then its done event."""
        if preedit is not None:
            data = preedit.encode()
            comp.command(f"im-preedit {hex_text(data)} {len(data)} {len(data)}")
        if commit is not None:
            comp.command(f"im-commit {hex_text(commit)}")
        comp.command(done)

    def shot(self, run, window):
        path = os.path.join(run.dir, "shot.ppm")
        run.session.command(f"shot {window} {path}")
        with open(path, "rb") as ppm:
            return Shot(ppm.read())

    def wait_shot(self, run, window, what, predicate):
        """The window's first shot that predicate holds for."""
        def probe():
            shot = self.shot(run, window)
            return shot if predicate(shot) else None

        return wait_for(what, probe)

    def assert_no_copy_left(self, pid, answer, what):
        """No copy of the answer in the process's writable memory, once the round trips that write over the
        connection's received bytes have come back; the copies still there at the deadline fail the test."""
        left = []

        def none_left():
            left[:] = copies(pid, answer)
            return not left

        try:
            wait_for(f"no copy of the answer {what}", none_left)
        except AssertionError:
            self.fail(f"{len(left)} copies of {answer!r} {what}:\n" + "\n".join(left))

    @unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
    def test_input_method_text_of_a_refused_answer_leaves_no_copy(self):
        # 30 characters, short of L=40: refused, and the box emptied. Composed-only text never enters the answer.
        box, emsg = rect(ANSWR, DPI, inset=2), rect(EMSG, DPI)
        rows = [
            ("committed, masked, ASCII", [], "commit", random_answer(30, None)),
            ("committed, masked, accents, Japanese and emoji", [], "commit", random_answer(30, "éЖΩ日🙂")),
            ("committed, shown", ["[P=N]"], "commit", random_answer(30, "éЖΩ")),
            ("composed only, masked", [], "preedit", random_answer(30, "日🙂")),
            ("composed only, shown", ["[P=N]"], "preedit", random_answer(30, "éЖΩ")),
        ]
        for name, options, kind, text in rows:
            with self.subTest(name):
                run, window = self.ready("[Name]", "[tamblo_recorder]", "[L=40]", *options)
                comp = run.session
                self.method_sends(comp, **{kind: text})
                self.wait_shot(run, window, "the method's text in the box", lambda s: bluish(s.pixels(box)))
                comp.key("Return")
                self.wait_shot(run, window, "the refusal's message", lambda s: dark(s.pixels(emsg)))
                self.assertTrue(run.running())
                self.assert_no_copy_left(run.proc.pid, text, "after the refusal")
                run.stop()

    @unittest.skipUnless(os.geteuid() == 0, "reading another process's memory needs root")
    def test_input_method_answer_of_a_failed_start_leaves_no_copy(self):
        rows = [
            ("masked, ASCII", [], random_answer(30, None)),
            ("shown, accents, Japanese and emoji", ["[P=N]"], random_answer(30, "éЖΩ日🙂")),
        ]
        for name, options, text in rows:
            with self.subTest(name):
                run, window = self.ready("[Name]", "[tamblo-no-such-program]", *options)
                comp = run.session
                self.method_sends(comp, commit=text)
                comp.key("Return")
                run.failure_box()
                self.assert_no_copy_left(run.proc.pid, text, "while the failure box waits")
                self.assertEqual(run.dismiss_failure(), 2)
                self.assertIsNone(run.record())

    def test_input_method_text_reaches_the_answer_only_while_text_input_is_enabled(self):
        # Tab moves the focus to OK, which disables text input; Space there presses OK. A done event whose serial
        # lags Tamblo's commits still applies its changes, as text-input-v3 says.
        rows = [
            ("after Tab, typed answer", "abc", ("Tab",), "im-done", ("space",), [b"abc"]),
            ("after Tab, empty answer", "", ("Tab",), "im-done", ("space",), None),
            ("after Tab, serial of an old commit", "abc", ("Tab",), "im-done-serial 0", ("space",), [b"abc"]),
            ("enabled, serial of an old commit", "abc", (), "im-done-serial 0", ("Return",), [b"abcXYZ"]),
            ("enabled, current serial", "abc", (), "im-done", ("Return",), [b"abcXYZ"]),
        ]
        emsg = rect(EMSG, DPI)
        for name, typed, away, done, confirm, expected in rows:
            with self.subTest(name):
                run, window = self.ready("[Your name?]", "[tamblo_recorder]")
                comp = run.session
                comp.type(typed)
                mark = comp.mark()
                comp.key(*away)
                if away:
                    comp.wait_event("text-input disable", since=mark)
                self.method_sends(comp, commit="XYZ", done=done)
                comp.key(*confirm)
                if expected is None:
                    wait_for("the refusal", lambda: not run.running() or dark(self.shot(run, window).pixels(emsg)))
                    self.assertTrue(run.running(), "tamblo ended instead of refusing the empty answer")
                    self.assertIsNone(run.record())
                else:
                    self.assertEqual(run.wait_record().args, expected)
                    self.assertEqual(run.wait_exit(), 0)
                run.stop()

    def test_masked_composition_is_drawn_as_stars(self):
        # Two compositions of six characters: drawn as typed they differ, masked both are six stars.
        box = rect(ANSWR, DPI, inset=2)
        compositions = ("abcdef", "WXYZ12", "日本語éЖ🙂")
        for name, options, masked in (("masked", [], True), ("shown", ["[P=N]"], False)):
            with self.subTest(name):
                drawn = []
                for preedit in compositions:
                    run, window = self.ready("[Name]", "[tamblo_recorder]", *options)
                    self.method_sends(run.session, preedit=preedit)
                    shot = self.wait_shot(run, window, f"the composition {preedit!r} in the box",
                                          lambda s: bluish(s.pixels(box)))
                    drawn.append(shot.crop(box))
                    run.stop()
                apart = [c for c, d in zip(compositions, drawn) if d != drawn[0]]
                if masked:
                    self.assertEqual(apart, [], f"drawn otherwise than {compositions[0]!r} while masked")
                else:
                    self.assertEqual(len(set(drawn)), len(drawn), "compositions drawn alike while shown")

    def test_masked_answer_hides_its_length_from_the_method(self):
        # The last cursor rectangle and content type the method was told before the answer box lost the focus.
        def told(options, typed):
            run, window = self.ready("[Name]", "[tamblo_recorder]", *options)
            comp = run.session
            comp.type(typed)
            mark = comp.mark()
            comp.key("Tab")
            comp.wait_event("text-input disable", since=mark)
            events = comp.events_since()
            events = events[:len(events) - events[::-1].index("text-input disable") - 1]
            rects = [e for e in events if e.startswith("text-input cursor-rect ")]
            types = [e for e in events if e.startswith("text-input content-type ")]
            run.stop()
            return rects[-1], types[-1]

        for name, options, masked in (("masked", [], True), ("shown", ["[P=N]"], False)):
            with self.subTest(name):
                one, one_type = told(options, "a")
                five, five_type = told(options, "abcde")
                self.assertEqual((one_type, five_type), (PASSWORD_TYPE,) * 2 if masked else (NORMAL_TYPE,) * 2)
                if masked:
                    self.assertEqual(one, five, "the cursor rectangle follows the masked answer's length")
                    x, y, width, height = (int(v) for v in re.findall(r"-?\d+", one))
                    self.assertEqual((x, width), (rect(ANSWR, DPI)[0], rect(ANSWR, DPI)[2] - rect(ANSWR, DPI)[0]),
                                     "the whole box is not given while masked")
                else:
                    self.assertNotEqual(one, five, "the cursor rectangle does not follow the shown caret")
