"""An X input method (XIM) on Tamblo's X11 window, against a real one (ximserver.py): an answer composed through it
arrives as composed in any locale, its composition shows at the caret at any scale, a masked box or the OK button
never gives it the focus or a key, a method killed mid-way leaves Tamblo working, and unless XMODIFIERS names a
method nothing of XIM is opened.
"""

import os

from harness import XTestCase
from screen import ANSWR, px, rect
from ximserver import XMODIFIERS, InputMethod
from xharness import wait_for

SPY = os.environ["TAMBLO_XIM_SPY_LIB"]

# Typed on the two-set Korean layout: g k s is 한, r m f is 글, d l is 이.
HANGUL = {"한글": "gksrmf", "한글이": "gksrmfdl"}


class MethodTestCase(XTestCase):
    """A test group with the method running on its X server."""

    def setUp(self):
        self.method = InputMethod(self.x)
        self.addCleanup(self.method.close)

    def start_with(self, xmodifiers, *args, **env):
        """tamblo with the arguments, XMODIFIERS as given (None: unset) and env besides, its window focused; its
        calls of XOpenIM are noted (opened)."""
        spied = os.path.join(self.x.dir, f"xopenim-{len(os.listdir(self.x.dir))}")
        run = self.start(*args, env=dict(env, XMODIFIERS=xmodifiers, LD_PRELOAD=SPY, TAMBLO_XIM_SPY=spied))
        run.spied = spied
        self.x.activate(run.window())
        return run

    @staticmethod
    def opened(run):
        """How often tamblo asked Xlib for an input method."""
        try:
            with open(run.spied) as calls:
                return len(calls.read().splitlines())
        except FileNotFoundError:
            return 0

    def wait_request(self, name):
        wait_for(f"the method to receive {name}", lambda: name in self.method.requests())


class SpotChecks:
    """The spot, at the window's scale."""

    def test_the_method_shows_its_composition_at_the_caret(self):
        run = self.start_with(XMODIFIERS, "[Name]", "[tamblo_recorder]", "[P=N]")
        left, top, _width, _height = self.x.geometry(run.window())
        box_left, _box_top, box_right, box_bottom = rect(ANSWR, self.dpi)

        def panel_moved(since):
            def probe():
                corner = self.method.panel()
                return corner if corner not in (None, since) else None

            return probe

        # In an empty box the caret is 3 pixels at scale 1 (45 twips) inside it, and the spot is at the box's foot
        # under it.
        self.x.type("gk")
        first = wait_for("the method's panel", panel_moved(None))
        self.assertEqual(first[0], left + box_left + px(45, self.dpi))
        self.assertGreaterEqual(first[1], top + box_bottom)
        # Once 한 is committed the next composition shows further right, on the same line.
        self.x.type("sgks")
        later = wait_for("the method's panel to move", panel_moved(first))
        self.assertGreater(later[0], first[0])
        self.assertLess(later[0], left + box_right)
        self.assertEqual(later[1], first[1])


class Xim(SpotChecks, MethodTestCase):

    def test_an_answer_composed_through_the_method_arrives_as_composed(self):
        # In a locale that is not UTF-8 the method is opened in UTF-8 all the same, so any script comes through.
        for locale in ("C.UTF-8", "C"):
            with self.subTest(LC_ALL=locale):
                self.method.mark()
                # The first answer is too short: the box is emptied, which drops the method's composition, and the
                # second is composed afresh.
                run = self.start_with(XMODIFIERS, "[Name]", "[tamblo_recorder]", "[P=N]", "[L=3]", LC_ALL=locale)
                self.x.type(HANGUL["한글"])
                self.x.key("Return")
                self.wait_request("XIM_RESET_IC")
                self.x.type(HANGUL["한글이"])
                self.x.key("Return")
                self.assert_started_with(run, ["한글이".encode()])
                self.assertEqual(self.opened(run), 1)

    def test_the_method_has_the_focus_only_while_the_plain_box_has_it(self):
        # A masked box never gives it the focus, and its keys go to the keymap as typed.
        run = self.start_with(XMODIFIERS, "[Password]", "[tamblo_recorder]")
        self.x.type(HANGUL["한글"])
        self.x.key("Return")
        self.assert_started_with(run, [HANGUL["한글"].encode()])
        self.assertIn("XIM_CREATE_IC", self.method.requests())
        self.assertNotIn("XIM_SET_IC_FOCUS", self.method.requests())
        self.assertEqual(self.method.keys(), [])

        # The OK button takes it away from a plain box, and the box gives it back.
        self.method.mark()
        run = self.start_with(XMODIFIERS, "[Name]", "[tamblo_recorder]", "[P=N]")
        self.wait_request("XIM_SET_IC_FOCUS")
        self.x.key("Tab")
        self.wait_request("XIM_UNSET_IC_FOCUS")
        self.method.mark()
        self.x.type("gks")
        self.x.key("shift+Tab")
        self.wait_request("XIM_SET_IC_FOCUS")
        # Tab's and Shift's releases may follow their presses to the method; the letters typed on OK may not.
        self.assertEqual([key for key in self.method.keys() if key in ("g", "k", "s")], [])
        self.x.type(HANGUL["한글"])
        self.x.key("Return")
        self.assert_started_with(run, ["한글".encode()])

    def test_a_method_killed_midway_leaves_tamblo_working(self):
        run = self.start_with(XMODIFIERS, "[Name]", "[tamblo_recorder]", "[P=N]", "[L=4]")
        # 한 is committed and 하 being composed when the method dies.
        self.x.type("gksgk")
        wait_for("the method to compose", lambda: self.method.keys().count("k") == 4)
        self.method.kill()
        # The answer is too short, which empties the box; the keys after it reach the keymap, where the method would
        # have made Korean letters of them.
        self.x.type("ab")
        self.x.key("Return")
        self.x.type("abcd")
        self.x.key("Return")
        self.assert_started_with(run, [b"abcd"])

    def test_nothing_of_xim_is_opened_unless_xmodifiers_names_a_method(self):
        # Xlib's own compose, which it opens for the names that are not a server's, would take the dead key; a
        # method that is named but does not answer is asked for and leaves the keys alone.
        self.x.bind_keys({"dead_acute"})
        for xmodifiers, opened in ((None, 0), ("", 0), ("@im=", 0), ("@im=none", 0), ("@im=local", 0),
                                   ("@im=nosuch", 1)):
            with self.subTest(XMODIFIERS=xmodifiers):
                self.method.mark()
                run = self.start_with(xmodifiers, "[Name]", "[tamblo_recorder]", "[P=N]")
                self.x.type("gks")
                self.x.key("dead_acute", "e", "Return")
                self.assert_started_with(run, ["gksé".encode()])
                self.assertEqual(self.opened(run), opened)
                self.assertEqual(self.method.requests(), [])


class XimAt192Dpi(SpotChecks, MethodTestCase):
    resources = "Xft.dpi: 192\n"
    dpi = 192
