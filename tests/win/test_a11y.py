"""What a Windows screen reader finds: Narrator and NVDA read standard controls through oleacc's proxies, which
CTest's TAMBLO_READER helper asks from another process as they do. Wine's oleacc knows the edit control's
role, name and protection but reads other controls as plain client windows, so for the default button the
tests read what Windows' own button proxy reads: the button's WM_GETDLGCODE answer."""

from session import RECORDER_PATH, WineTestCase
from xharness import FAIL_TITLE, MAIN_TITLE

ROLE_SYSTEM_TEXT = 42
STATE_SYSTEM_FOCUSED = 0x4
STATE_SYSTEM_PROTECTED = 0x20000000
E_ACCESSDENIED = -2147024891
DLGC_DEFPUSHBUTTON = 0x10


class A11y(WineTestCase):

    def assert_default_button(self, button):
        self.assertEqual(button["class"], "Button")
        self.assertEqual(button["name"], "OK")
        self.assertTrue(button["dialogCode"] & DLGC_DEFPUSHBUTTON, "OK is not the default button")

    def test_the_answer_box_is_named_by_the_prompt_and_protected_while_masked(self):
        rows = [("masked", "", True), ("P=N: shown as typed", " [P=N]", False)]
        for name, option, masked in rows:
            with self.subTest(name), self.start('[Your name?] ["%s"] [L=5]%s' % (RECORDER_PATH, option)) as run:
                # A refused answer first: the message label after the box must not become its name.
                run.answer("ab")
                run.answer("abc", confirm=[])
                window, prompt, answr, emsg, okbut = self.read(MAIN_TITLE)
                self.assertEqual([window["class"], prompt["class"], answr["class"], emsg["class"]],
                                 ["TAMBLOf", "Static", "Edit", "Static"])
                self.assertEqual(window["name"], MAIN_TITLE)
                self.assertEqual(prompt["name"], "Your name?")
                self.assertEqual(emsg["name"], "---> Invalid entry")
                self.assertEqual(answr["role"], ROLE_SYSTEM_TEXT)
                self.assertEqual(answr["name"], "Your name?")
                self.assertTrue(answr["state"] & STATE_SYSTEM_FOCUSED, "the answer box has not the focus")
                self.assertEqual(bool(answr["state"] & STATE_SYSTEM_PROTECTED), masked, "protected state")
                if masked:
                    self.assertEqual((answr["value"], answr["valueResult"]), (None, E_ACCESSDENIED),
                                     "a masked answer is read out")
                else:
                    self.assertEqual(answr["value"], "abc")
                self.assert_default_button(okbut)
                self.assertEqual(okbut["shortcut"], "Alt+O")

    def test_the_failure_box_reads_its_text_with_ok_focused_and_default(self):
        with self.start("[Your name?] no program group") as run:
            run.focus(FAIL_TITLE)
            box, *controls = self.read(FAIL_TITLE)
            self.assertEqual((box["class"], box["name"]), ("#32770", FAIL_TITLE))
            texts = [c["name"] for c in controls if c["class"] == "Static" and c["name"]]
            self.assertEqual(texts, ["Invalid program parm, see documentation"])
            [button] = [c for c in controls if c["class"] == "Button"]
            self.assert_default_button(button)
            self.assertTrue(button["state"] & STATE_SYSTEM_FOCUSED, "OK has not the focus")
            self.assert_failed(run)
