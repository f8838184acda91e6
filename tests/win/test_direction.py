"""The prompt label's reading order and alignment under Windows: right to left with right alignment
(WS_EX_RTLREADING and SS_RIGHT) when the prompt's first strong character is right to left, as the Linux window
has it; the answer box, the message label and the window's own layout stay left to right whatever the prompt."""

from session import RECORDER_PATH, WineTestCase
from xharness import MAIN_TITLE

SS_TYPEMASK = 0x1F
SS_LEFT, SS_CENTER, SS_RIGHT = 0x0, 0x1, 0x2
SS_NOPREFIX = 0x80
ES_CENTER, ES_RIGHT = 0x1, 0x2
WS_EX_RIGHT = 0x1000
WS_EX_RTLREADING = 0x2000
WS_EX_LEFTSCROLLBAR = 0x4000
WS_EX_LAYOUTRTL = 0x400000
RIGHT_TO_LEFT_EX = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LEFTSCROLLBAR | WS_EX_LAYOUTRTL


class Direction(WineTestCase):

    def test_the_prompt_label_reads_in_its_first_strong_characters_direction(self):
        rows = [
            ("Arabic", "ما اسمك؟", True),
            ("Hebrew after digits, with Latin and digits", "3 ניסיונות ל-Windows 11:", True),
            ("Latin", "Your name?", False),
            ("Latin with Hebrew after it", "Name (שם):", False),
        ]
        for name, prompt, rtl in rows:
            with self.subTest(name), self.start('[%s] ["%s"] [L=1]' % (prompt, RECORDER_PATH)) as run:
                run.focus(MAIN_TITLE)
                window, label, answr, emsg, _ = self.read(MAIN_TITLE)
                # The label holds the prompt as given, so its direction was found from the right text.
                self.assertEqual(label["name"], prompt)
                self.assertEqual(label["style"] & SS_TYPEMASK, SS_RIGHT if rtl else SS_LEFT, "prompt alignment")
                self.assertEqual(label["exStyle"] & WS_EX_RTLREADING, WS_EX_RTLREADING if rtl else 0,
                                 "prompt reading order")
                self.assertTrue(label["style"] & SS_NOPREFIX, "the prompt lost SS_NOPREFIX")
                self.assertEqual(label["exStyle"] & (WS_EX_RIGHT | WS_EX_LAYOUTRTL), 0, "prompt extended style")
                self.assertEqual(answr["style"] & (ES_CENTER | ES_RIGHT), 0, "answer box alignment")
                self.assertEqual(answr["exStyle"] & RIGHT_TO_LEFT_EX, 0, "answer box extended style")
                self.assertEqual(emsg["style"] & SS_TYPEMASK, SS_CENTER, "message label alignment")
                self.assertEqual(emsg["exStyle"] & RIGHT_TO_LEFT_EX, 0, "message label extended style")
                self.assertEqual(window["exStyle"] & WS_EX_LAYOUTRTL, 0, "window layout")
