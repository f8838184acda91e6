"""The query window's size, colours and masking, measured on the screen at 96 and at 192 dpi."""

import re
import time

from harness import MAIN_TITLE, XTestCase
from screen import ANSWR, EMSG, OKBUT, PROMPT, WINDOW, bluish, dark, inked_on_white, px, rect, share
from xharness import wait_for

WHITE, GREY224, GREY128 = (255, 255, 255), (224, 224, 224), (128, 128, 128)
MWM_HINTS_DECORATIONS, MWM_DECOR_ALL, MWM_DECOR_MENU = 2, 1, 16


class LayoutChecks:
    """The checks, run at the class's dpi."""

    def shown(self, *options):
        """Starts tamblo and returns the run, its window and a screenshot taken once the prompt is drawn."""
        run = self.start("[Your name?]", "[tamblo_recorder]", *options)
        window = run.window()
        shot = self.x.wait_shot(window, "the prompt to be drawn",
                                lambda s: inked_on_white(s.pixels(rect(PROMPT, self.dpi))))
        return run, window, shot

    def settled_box(self, window, typed, after=None):
        """Types text into the box and returns the box's pixels once they stop changing (and differ from before)."""
        box = rect(ANSWR, self.dpi)
        before = self.x.shot(window).crop(box)
        self.x.activate(window)
        self.x.type(typed)
        previous = [before]

        def probe():
            now = self.x.shot(window).crop(box)
            stable = now == previous[0] and now != before and (after is None or after(now))
            previous[0] = now
            if not stable:
                time.sleep(0.1)
            return now if stable else None

        return wait_for(f"the box to show {typed!r}", probe)

    def test_window_has_its_design_size_place_title_and_no_window_menu(self):
        run, window, shot = self.shown()
        size = (px(WINDOW[2], self.dpi), px(WINDOW[3], self.dpi))
        # The design places the window's outer frame, as Windows does, so the window manager's frame stands
        # where the design puts the window and the client area sits inside it.
        left, top, width, height = self.x.geometry(window)
        frame_left, _right, frame_top, _bottom = self.x.frame_extents(window)
        self.assertEqual((left - frame_left, top - frame_top), (px(2415, self.dpi), px(4110, self.dpi)))
        self.assertEqual((width, height), size)
        self.assertEqual((shot.width, shot.height), size)
        self.assertEqual(self.x.title(window), MAIN_TITLE)
        hints = self.x.properties(window, "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS")
        self.assertIn("program specified minimum size: %d by %d" % size, hints)
        self.assertIn("program specified maximum size: %d by %d" % size, hints)
        self.assertIn("window gravity: NorthWest", hints)
        motif = re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = ([0-9a-fx, ]+)", hints)
        self.assertIsNotNone(motif, "no _MOTIF_WM_HINTS on the window")
        flags, _functions, decorations = (int(v, 0) for v in motif.group(1).split(",")[:3])
        self.assertTrue(flags & MWM_HINTS_DECORATIONS, "no decorations chosen")
        self.assertFalse(decorations & (MWM_DECOR_ALL | MWM_DECOR_MENU), "a window menu is asked for")

    def test_controls_and_background_show_their_design_colours(self):
        run, window, shot = self.shown()
        self.save_shot(shot, "window")
        inset = max(4, 4 * self.dpi // 96)
        with self.subTest("answer box grey 224"):
            self.assertGreater(share(shot.pixels(rect(ANSWR, self.dpi, inset)), GREY224), 0.8)
        with self.subTest("button grey 128"):
            self.assertGreater(share(shot.pixels(rect(OKBUT, self.dpi, inset)), GREY128), 0.5)
        with self.subTest("background white"):
            w, h = shot.width, shot.height
            margins = [
                (0, 0, px(PROMPT[0], self.dpi) - 1, h),                                # left of the labels
                (0, 0, w, px(PROMPT[1], self.dpi) - 1),                                # above the controls
                (px(ANSWR[0] + ANSWR[2], self.dpi) + 1, 0, w, h),                       # right of the box
                (0, px(EMSG[1] + EMSG[3], self.dpi) + 1, px(OKBUT[0], self.dpi) - 1, h),  # under the message
            ]
            for bounds in margins:
                self.assertEqual(share(shot.pixels(bounds), WHITE), 1.0, f"not all white in {bounds}")
        with self.subTest("prompt in dark text, no message yet"):
            self.assertTrue(dark(shot.pixels(rect(PROMPT, self.dpi))))
            self.assertEqual(dark(shot.pixels(rect(EMSG, self.dpi))), [])

    def test_answer_is_masked_with_stars_unless_p_says_otherwise(self):
        # Four typed letters show as four blue stars: the same pixels as four stars typed in plain mode.
        run, window, _ = self.shown()
        masked = self.settled_box(window, "abcd", after=bluish_crop)
        run.stop()
        run, window, _ = self.shown()
        self.assertEqual(self.settled_box(window, "wxyz"), masked, "the mask shows which letters were typed")
        run.stop()
        run, window, _ = self.shown("[P=N]")
        self.assertEqual(self.settled_box(window, "****"), masked, "the mask is not the star")
        run.stop()
        run, window, _ = self.shown("[P=N]")
        self.assertNotEqual(self.settled_box(window, "abcd"), masked, "P=N still masks")


def bluish_crop(crop):
    return bluish([tuple(crop[i:i + 3]) for i in range(0, len(crop), 3)])


class Layout96(LayoutChecks, XTestCase):
    dpi = 96


class Layout192(LayoutChecks, XTestCase):
    resources = "Xft.dpi: 192\n"
    dpi = 192
