"""The X11 driver's input method (XIM) on a window of its own, the tests' probe, against a real method (ximserver.py):
text the method composes arrives as a commit, a masked box or another control never gives it the focus or a key, a
method killed mid-way leaves the window working, and without a method named in XMODIFIERS nothing connects to one.
"""

import os
import select
import subprocess

from harness import XTestCase
from ximserver import XMODIFIERS, InputMethod
from xharness import UTF8_ENV, WAIT, die_with_parent, end_process, wait_for

PROBE = os.environ["TAMBLO_XIMPROBE"]
TITLE = "Tamblo XIM probe"


class Probe:
    """tamblo_ximprobe on session's display with its box plain or masked and XMODIFIERS as given (None: unset), its
    window focused once the input method is open."""

    def __init__(self, session, mode, xmodifiers):
        self.session = session
        env = dict(session.env, **UTF8_ENV)
        env.pop("XMODIFIERS", None)
        if xmodifiers is not None:
            env["XMODIFIERS"] = xmodifiers
        self.proc = subprocess.Popen([PROBE, mode], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                     preexec_fn=die_with_parent)
        self.out = b""
        self.wait_lines(["ready"])
        session.activate(session.wait_window(TITLE))

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        end_process(self.proc)
        self.proc.stdout.close()

    def lines(self):
        """What the probe printed so far, a line each."""
        while select.select([self.proc.stdout], [], [], 0)[0]:
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                break
            self.out += chunk
        return [line.strip() for line in self.out.decode().split("\n")[:-1]]

    def wait_lines(self, expected):
        """Waits for as many lines as expected and checks they are those."""
        def enough():
            if self.proc.poll() is not None:
                raise AssertionError(f"the probe ended with status {self.proc.returncode}: {self.lines()}")
            return len(self.lines()) >= len(expected)

        try:
            wait_for(f"the probe to print {expected}", enough, WAIT)
        except AssertionError as error:
            raise AssertionError(f"{error}; it printed {self.lines()}") from None
        assert self.lines() == expected, f"the probe printed {self.lines()}, not {expected}"
        self.out = b""


class XimTest(XTestCase):

    def setUp(self):
        self.method = InputMethod(self.x)
        self.addCleanup(self.method.close)

    def test_text_the_method_composes_arrives_as_its_commit(self):
        with Probe(self.x, "plain", XMODIFIERS) as probe:
            # g k s is 한, r m f is 글 once space ends it; the space itself comes back as a plain key.
            self.x.type("gksrmf ")
            probe.wait_lines(["commit 한", "commit 글", "key space"])
        self.assertIn("XIM_SET_IC_FOCUS", self.method.requests())

    def test_the_method_has_the_focus_only_while_the_plain_box_has_it(self):
        rows = [
            # A masked box never gives it the focus: its keys go to the keymap as typed.
            ("masked", []),
            # F6 gives the focus to another control, whose keys go to the keymap too.
            ("plain", ["F6"]),
        ]
        for mode, moves in rows:
            with self.subTest(mode=mode, moves=moves), Probe(self.x, mode, XMODIFIERS) as probe:
                if moves:
                    self.x.key(*moves)
                    probe.wait_lines(["key " + move for move in moves])
                self.method.mark()
                self.x.type("gks ")
                probe.wait_lines(["key g", "key k", "key s", "key space"])
                self.assertEqual(self.method.keys(), [])
                if mode == "masked":
                    self.assertNotIn("XIM_SET_IC_FOCUS", self.method.requests())
                else:
                    # Back in the plain box, the method composes again.
                    self.x.key("F7")
                    self.x.type("gks ")
                    probe.wait_lines(["key F7", "commit 한", "key space"])

    def test_a_method_killed_midway_leaves_the_window_working(self):
        with Probe(self.x, "plain", XMODIFIERS) as probe:
            # The method is composing 하 when it dies.
            self.x.type("gksgk")
            probe.wait_lines(["commit 한"])
            self.method.kill()
            # Dropping a composition, moving the focus and typing all reach what is left: the keymap.
            self.x.key("F5", "F6", "F7")
            self.x.type("ab")
            probe.wait_lines(["key F5", "reset", "key F6", "key F7", "key a", "key b"])

    def test_nothing_connects_to_a_method_unless_xmodifiers_names_one_that_answers(self):
        # Xlib's own compose, which it opens for the names that are not a server's, would take the dead key.
        self.x.bind_keys({"dead_acute"})
        for xmodifiers in (None, "", "@im=", "@im=none", "@im=local", "@im=nosuch"):
            with self.subTest(XMODIFIERS=xmodifiers):
                self.method.mark()
                with Probe(self.x, "plain", xmodifiers) as probe:
                    self.x.type("gks")
                    self.x.key("dead_acute", "e")
                    probe.wait_lines(["key g", "key k", "key s", "key dead_acute", "key e"])
                self.assertEqual(self.method.requests(), [])
