"""The answer box holds one line of at most 40 characters, without control characters, whatever path a text
takes into it: keys, the clipboard by every way of pasting, an input method, and messages that another program
sends to the box. CTest hands over the helper that acts on the box from another process as TAMBLO_POKE."""

import os
import subprocess

import wine
from session import RECORDER_PATH, TIMEOUT, WineTestCase
from xharness import MAIN_TITLE

POKE = os.environ["TAMBLO_POKE"]

# 60 characters, each ten of them told apart by their first letter: the 40 kept show which were cut.
SIXTY = "".join(letter + "123456789" for letter in "ABCDEF")


class Limit(WineTestCase):

    def poke(self, action, text=""):
        """Runs the poke helper against the answer box and returns what it printed."""
        result = subprocess.run([wine.loader(self.state), POKE, action], env=dict(self.x.env, TAMBLO_TEST_TEXT=text),
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=TIMEOUT)
        self.assertEqual(result.returncode, 0, "tamblo_test_poke %s: %s" % (action, result.stderr))
        return result.stdout

    def right_click_paste(self):
        """Pastes through the box's context menu: a right click on the box, then the menu's P for Paste."""
        x, y = self.poke("where").split()
        self.x.move_pointer(int(x), int(y))
        self.x.x(["xdotool", "click", "3"], check=True)
        self.x.key("p")

    def test_pasting_takes_the_first_forty_characters(self):
        self.x.copy(SIXTY.encode())
        rows = [
            ("Ctrl+V", lambda: self.x.key("ctrl+v")),
            ("Shift+Insert", lambda: self.x.key("shift+Insert")),
            ("the context menu's Paste", self.right_click_paste),
        ]
        for name, paste in rows:
            with self.subTest(name), self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
                run.focus(MAIN_TITLE)
                paste()
                run.answer("")
                self.assert_started(run, '"%s" %s' % (RECORDER_PATH, SIXTY[:40]))

    def test_other_programs_and_input_methods_cannot_pass_forty(self):
        rows = [
            ("WM_SETTEXT", "settext"),
            ("EM_REPLACESEL", "replacesel"),
            ("WM_IME_CHAR", "imechar"),
            ("an input method's open composition string", "compose"),
            ("an input method's completed composition", "commit"),
        ]
        for name, action in rows:
            with self.subTest(name), self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
                run.focus(MAIN_TITLE)
                self.poke(action, SIXTY)
                run.answer("")
                self.assert_started(run, '"%s" %s' % (RECORDER_PATH, SIXTY[:40]))

    def test_no_path_puts_in_a_line_break_or_a_control_character(self):
        # What is put in whole goes in as its first line without controls, as on Linux; characters put in one
        # by one each go in or not.
        text = "a\tb\x01c\x7f\nd"
        rows = [
            ("Ctrl+V", lambda: (self.x.copy(text.encode()), self.x.key("ctrl+v")), "abc"),
            ("WM_SETTEXT", lambda: self.poke("settext", text), "abc"),
            ("EM_REPLACESEL", lambda: self.poke("replacesel", text), "abc"),
            ("WM_IME_CHAR", lambda: self.poke("imechar", text), "abcd"),
            ("an input method's open composition string", lambda: self.poke("compose", text), "abc"),
            # Wine hands a completed composition to the box one character at a time.
            ("an input method's completed composition", lambda: self.poke("commit", text), "abcd"),
        ]
        for name, put, answer in rows:
            with self.subTest(name), self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
                run.focus(MAIN_TITLE)
                put()
                run.answer("")
                self.assert_started(run, '"%s" %s' % (RECORDER_PATH, answer))

    def test_a_completed_composition_one_past_the_limit_is_cut_back(self):
        # Cutting the text under the open composition made Wine's edit control crash when it completed.
        with self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
            run.focus(MAIN_TITLE)
            self.poke("commit", SIXTY[:41])
            run.answer("")
            self.assert_started(run, '"%s" %s' % (RECORDER_PATH, SIXTY[:40]))

    def test_a_cut_keeps_the_text_after_the_caret_and_the_caret_after_what_is_kept(self):
        with self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
            run.answer("ab", confirm=["Home"])
            self.poke("replacesel", SIXTY)
            # The caret follows the 38 kept characters: BackSpace takes the last of them, and Z goes in there.
            self.x.key("BackSpace")
            run.answer("Z")
            self.assert_started(run, '"%s" %sZab' % (RECORDER_PATH, SIXTY[:37]))

    def test_u007f_is_a_control_character_and_takes_no_room(self):
        # Windows' edit control puts U+007F in for Ctrl+Backspace; Wine's drops it from WM_CHAR, so here it
        # comes in by EM_REPLACESEL, two of them where there is room for one, which stays for a typed y.
        with self.start('[Name?] ["%s"]' % RECORDER_PATH) as run:
            run.answer("x" * 39, confirm=None)
            self.poke("replacesel", "\x7f\x7f")
            run.answer("y")
            self.assert_started(run, '"%s" %sy' % (RECORDER_PATH, "x" * 39))
