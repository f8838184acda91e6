"""Text in a script that the window's own font lacks is drawn in an installed font that has it, never as boxes.

The test set-up installs a CJK font (fonts-wqy-microhei) next to DejaVu Sans, which has no CJK characters."""

import os

from harness import XTestCase
from screen import ANSWR, PROMPT, bluish, dark, hollow_boxes, inked_on_white, rect

WHITE, GREY224 = (255, 255, 255), (224, 224, 224)

# U+0378 is unassigned: no font has it, so it always draws as the missing-glyph box.
NO_FONT_HAS = "\u0378"


class FontChecks:
    """The checks, run at the class's dpi."""

    def prompt_boxes(self, prompt):
        run = self.start(f"[{prompt}]", "[tamblo_recorder]")
        window = run.window()
        bounds = rect(PROMPT, self.dpi)
        shot = self.x.wait_shot(window, "the prompt to be drawn", lambda s: inked_on_white(s.pixels(bounds)))
        self.save_shot(shot, "prompt")
        run.stop()
        return hollow_boxes(shot, bounds, WHITE)

    def test_prompt_draws_every_script_with_real_glyphs(self):
        rows = [
            ("a character no font has shows as a box", f"{NO_FONT_HAS}{NO_FONT_HAS} ?", 2),
            ("Japanese", "名前は?", 0),
            ("Japanese after Latin, with a box between", f"Name {NO_FONT_HAS} 名前は?", 1),
        ]
        for name, prompt, boxes in rows:
            with self.subTest(name):
                self.assertEqual(len(self.prompt_boxes(prompt)), boxes)

    def test_answer_shown_as_typed_draws_with_real_glyphs(self):
        run = self.start("[Name?]", "[tamblo_recorder]", "[P=N]")
        window = run.window()
        self.x.activate(window)
        self.x.type("日本")
        bounds = rect(ANSWR, self.dpi, inset=3)
        shot = self.x.wait_shot(window, "the answer to be drawn",
                                lambda s: len(bluish(s.pixels(bounds))) > 20)
        self.save_shot(shot, "answer")
        self.assertEqual(hollow_boxes(shot, bounds, GREY224), [])
        self.x.key("Return")
        self.assertEqual(run.wait_record().args, ["日本".encode()])


    def test_font_set_up_thread_has_ended_once_the_prompt_is_drawn(self):
        # fontconfig reads its configuration on a thread of its own while the window is built; the event loop must
        # have the process to itself.
        run = self.start("[Name?]", "[tamblo_recorder]")
        window = run.window()
        self.x.wait_shot(window, "the prompt to be drawn", lambda s: inked_on_white(s.pixels(rect(PROMPT, self.dpi))))
        self.assertEqual(os.listdir(f"/proc/{run.proc.pid}/task"), [str(run.proc.pid)])


class Fonts96(FontChecks, XTestCase):
    dpi = 96


class Fonts192(FontChecks, XTestCase):
    resources = "Xft.dpi: 192\n"
    dpi = 192
