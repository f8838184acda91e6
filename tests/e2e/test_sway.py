"""Tamblo on a sway desktop (headless, with Xwayland), through whichever front end it picks there: its own Wayland
window when it has the Wayland plugin, else an X window on sway's Xwayland. Keys come from a virtual keyboard, the
clipboard from wl-copy, and what sway knows of the window from its tree. While the plugin is not built (no
libtamblo-wayland.so beside the screen-reader plugin) the checks that only a Wayland window can pass are skipped,
and the window's shell is expected to be Xwayland's."""

import json
import os
import shutil
import subprocess
import unittest
from contextlib import closing

from harness import FAIL_TITLE, MAIN_TITLE, Run, XTestCase
from screen import ANSWR, EMSG, PROMPT, WINDOW, bluish, dark, inked_on_white, px, rect, share, sharp_edge
from swaysession import PLUGIN_DIR, SwaySession
from xharness import wait_for

NATIVE = os.path.exists(os.path.join(PLUGIN_DIR, "libtamblo-wayland.so"))
native_only = unittest.skipUnless(NATIVE, "this build has no Wayland plugin: tamblo runs through Xwayland")
FORCE_X11 = {"TAMBLO_BACKEND": "x11"}
# A session bus with the accessibility bus's launcher, its status set as a screen reader sets it; prints the bus's
# address once the status is set, then keeps the bus until its standard input closes, when dbus-run-session ends the
# bus and the launcher with it.
A11Y_BUS = (
    "/usr/libexec/at-spi-bus-launcher --launch-immediately & "
    "until dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.freedesktop.DBus.Properties.Set "
    "string:org.a11y.Status string:IsEnabled variant:boolean:{enabled} >/dev/null 2>&1; do sleep 0.05; done; "
    "echo \"$DBUS_SESSION_BUS_ADDRESS\"; read -r _")


def end_bus(bus):
    """Ends an A11Y_BUS session and waits for it, once."""
    if bus.poll() is None:
        bus.stdin.close()
        bus.wait(timeout=10)


class Sway(XTestCase):

    @classmethod
    def setUpClass(cls):
        cls.x = SwaySession()
        cls.addClassCleanup(cls.x.close)

    def start(self, *args, env=None):
        run = Run(self.x, args, env=env, program=self.x.tamblo, recorder=self.x.recorder, user=self.x.user)
        self.addCleanup(run.stop)
        return run

    def a11y_bus(self):
        """A session bus whose accessibility status is on, as while Orca runs, for this test; its address."""
        bus = self.x.spawn_as_user(["dbus-run-session", "--", "sh", "-c", A11Y_BUS.format(enabled="true")],
                                   stdin=subprocess.PIPE, stdout=subprocess.PIPE, name="a11ybus")
        self.addCleanup(end_bus, bus)
        address = bus.stdout.readline().decode().strip()
        self.assertTrue(address.startswith("unix:"), address)
        return address

    def probe(self):
        """The AT-SPI probe, copied where the session's user can read it."""
        probe = shutil.copy2(os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspiprobe.py"), self.x.dir)
        os.chmod(probe, 0o644)
        return probe

    def drawn(self, window):
        """The window's first shot with the prompt drawn and the message line empty and white."""
        emsg = rect(EMSG, self.dpi)
        return self.x.wait_shot(window, "the window to be drawn",
                                lambda s: inked_on_white(s.pixels(rect(PROMPT, self.dpi)))
                                and share(s.pixels(emsg), (255, 255, 255)) >= 0.5)

    def test_confirmed_answer_reaches_the_program(self):
        rows = [
            ("letters", [], "[tamblo_recorder]", "abc", [b"abc"]),
            ("capitals, spaces and signs", ["[P=N]"], "[tamblo_recorder]", "Ann O'Hara, 42!", [b"Ann O'Hara, 42!"]),
            ("beyond ASCII", ["[P=N]"], "[tamblo_recorder]", "Zoé 中文 5€", ["Zoé 中文 5€".encode()]),
            ("after fixed arguments", [], "[tamblo_recorder --fixed]", "abc", [b"--fixed", b"abc"]),
        ]
        for name, options, program, typed, expected in rows:
            with self.subTest(name), self.start("[Name]", program, *options) as run:
                run.answer(typed)
                self.assert_started_with(run, expected)

    def test_short_answer_shows_the_message_and_starts_nothing(self):
        rows = [
            ("empty", [], ""),
            ("two letters for L=3", ["[L=3]"], "ab"),
            ("two letters in spaces for L=3", ["[L=3]"], "  ab  "),
        ]
        emsg = rect(EMSG, self.dpi)
        for name, options, typed in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", *options) as run:
                window = run.window()
                self.assertEqual(dark(self.drawn(window).pixels(emsg)), [], "a message shows before OK")
                run.answer(typed)
                shot = self.x.wait_shot(window, "the message under the box", lambda s: dark(s.pixels(emsg)))
                self.save_shot(shot, "refused")
                self.assertTrue(run.running())
                self.assertEqual(self.x.windows(MAIN_TITLE), [window])
                self.assertIsNone(run.record())
                # The refused answer was cleared: what is typed next is the whole answer.
                self.x.type("xyz")
                self.x.key("Return")
                self.assert_started_with(run, [b"xyz"])

    def test_answer_is_held_to_40_characters(self):
        rows = [
            ("typed, plain", ["[P=N]"], "0123456789" * 4 + "abcde", b"0123456789" * 4),
            ("typed, masked", [], "y" * 41, b"y" * 40),
            ("exactly 40 for L=40", ["[L=40]"], "k" * 40, b"k" * 40),
        ]
        for name, options, typed, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", *options) as run:
                run.answer(typed)
                self.assert_started_with(run, [expected])

    def test_keys_move_the_focus_and_press_ok(self):
        rows = [
            # Keys typed while the button has the focus do not reach the box; Enter there presses OK.
            ("Tab leaves the box", ["Tab"], "cd", ["Return"], b"ab"),
            ("Shift+Tab leaves the box", ["shift+Tab"], "cd", ["Return"], b"ab"),
            ("Tab twice comes back", ["Tab", "Tab", "End"], "cd", ["Return"], b"abcd"),
            ("Tab to the button, then space", ["Tab"], "", ["space"], b"ab"),
            ("Alt+O presses OK", [], "", ["alt+o"], b"ab"),
            ("Escape does nothing", ["Escape"], "cd", ["Return"], b"abcd"),
            ("BackSpace removes a letter", ["BackSpace"], "c", ["Return"], b"ac"),
        ]
        for name, moves, more, confirm, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
                run.answer("ab", confirm=moves)
                if more:
                    self.x.type(more)
                self.assertTrue(run.running(), "tamblo ended before OK")
                self.x.key(*confirm)
                self.assert_started_with(run, [expected])

    def test_closing_the_window_starts_nothing(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            # An acceptable answer waits in the box: closing must not start it.
            window = run.answer("abc", confirm=[])
            self.x.close_window(window)
            self.assertEqual(run.wait_exit(), 1)
            self.assertIsNone(run.record())
            self.assertEqual(run.stderr(), b"")

    def test_failures_show_the_failure_box(self):
        rows = [
            ("no program group", ["[Name]"], None),
            ("L out of range", ["[Name]", "[tamblo_recorder]", "[L=70000]"], None),
            ("program that cannot start", ["[Name]", "[/nonexistent/prog]"], "abc"),
        ]
        for name, args, answer in rows:
            with self.subTest(name), self.start(*args) as run:
                if answer is not None:
                    run.answer(answer)
                box = run.failure_box()
                if answer is None:
                    self.assertEqual(self.x.windows(MAIN_TITLE), [], "the query window showed")
                self.assertEqual(self.x.windows(FAIL_TITLE), [box])
                self.assertEqual(run.dismiss_failure(), 2)
                self.assertIsNone(run.record())

    def test_pasted_answer_is_cut_to_one_line_and_40_characters(self):
        rows = [
            ("one line", b"pasted words", b"pasted words"),
            ("cut at the line break", b"first line\nsecond line", b"first line"),
            ("cut to 40 characters", b"0123456789" * 5, b"0123456789" * 4),
        ]
        for name, clipboard, expected in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]") as run:
                self.x.copy(clipboard)
                window = run.answer("", confirm=["ctrl+v"])
                # The paste arrives after the key, through the compositor: Enter waits for its stars.
                self.x.wait_shot(window, "the pasted answer to show",
                                 lambda shot: bluish(shot.pixels(rect(ANSWR, self.dpi))))
                self.x.key("Return")
                self.assert_started_with(run, [expected])

    def test_window_floats_at_its_design_size(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            window = run.window()
            view = self.x.view(window)
            self.assertTrue(view["floating"], "sway tiles the window")
            size = view["window_rect"]["width"], view["window_rect"]["height"]
            self.assertEqual(size, (px(WINDOW[2], self.dpi), px(WINDOW[3], self.dpi)))
            self.save_shot(self.drawn(window), "window")

    @native_only
    def test_window_is_drawn_at_the_output_scale(self):
        # A window drawn at scale 1 and enlarged by the compositor has either only the shades of its scale-1
        # rendering (pixels repeated) or soft edges (pixels blended); text rasterised at the output's scale has
        # edge shades of its own and edges one pixel sharp. sway 1.7 offers no fractional scaling: at 1.5 it
        # tells the window 2 and shrinks its buffer through a filter that blurs as an enlargement does, so there
        # only the window's size and drawing are checked.
        rows = [(2, True), (1.5, False)]
        with self.start("[Your name and address, please]", "[tamblo_recorder]") as run:
            window = run.window()
            shades = set(self.drawn(window).pixels(rect(PROMPT, self.dpi)))
            self.addCleanup(self.x.scale_output, 1)
            for scale, sharp in rows:
                with self.subTest(scale=scale):
                    self.x.scale_output(scale)
                    # The output shrinks in logical pixels; sway leaves a floating window where it was.
                    self.x.swaymsg(f"[con_id={window}]", "move", "position", "center")
                    dpi = round(self.dpi * scale)
                    size = px(WINDOW[2], dpi), px(WINDOW[3], dpi)
                    bounds = rect(PROMPT, dpi)

                    # Until sway has redrawn the whole window, part of it is still black.
                    def drawn(shot):
                        prompt = shot.pixels(bounds)
                        return ((shot.width, shot.height) == size and inked_on_white(prompt)
                                and share(shot.pixels((0, 0, shot.width, shot.height)), (0, 0, 0)) < 0.2
                                and (not sharp or (not set(prompt) <= shades and sharp_edge(shot, bounds))))

                    shot = self.x.wait_shot(window, f"the prompt to be drawn at scale {scale}", drawn, scale=scale)
                    self.save_shot(shot, f"scale-{scale}")

    @native_only
    def test_input_method_commits_under_the_answer_rules(self):
        # text-input-v3's password purpose (8) with the sensitive_data (0x80) and hidden_text (0x40) hints while
        # masked; a normal purpose without hints while shown. The 50 committed characters keep 40.
        rows = [
            ("masked", [], (8, 0xC0)),
            ("shown as typed", ["[P=N]"], (0, 0)),
        ]
        for name, options, content in rows:
            # One input method a seat: each row's ends before the next row's starts.
            with self.subTest(name), closing(self.x.input_method("m" * 50)) as method:
                with self.start("[Name]", "[tamblo_recorder]", *options) as run:
                    window = run.window()
                    self.x.activate(window)
                    wait_for("the input method to be activated", method.contents, self.x.timeout)
                    self.assertEqual(method.contents()[0], content)
                    self.x.key("Return")
                    self.assert_started_with(run, [b"m" * 40])

    def test_window_shell_follows_the_front_end(self):
        rows = [
            ("chosen by tamblo", {}, "xdg_shell" if NATIVE else "xwayland"),
            ("X11 forced", FORCE_X11, "xwayland"),
        ]
        for name, env, shell in rows:
            with self.subTest(name), self.start("[Name]", "[tamblo_recorder]", env=env) as run:
                self.assertEqual(self.x.view(run.window())["shell"], shell)

    @native_only
    def test_screen_reader_reads_and_answers_the_native_window(self):
        # A session bus whose accessibility status is on, as while Orca runs: the native window comes all the same,
        # and a screen reader on that bus (run as the session's user, as Tamblo is) reads and answers it.
        address = self.a11y_bus()
        probe = self.probe()
        answer = "Zoé 42"
        with self.start("[Your name?]", "[tamblo_recorder --flag]", env={"DBUS_SESSION_BUS_ADDRESS": address}) as run:
            self.assertEqual(self.x.view(run.window())["shell"], "xdg_shell")
            said = self.x.run_as_user(["/usr/bin/python3", "-B", probe, answer],
                                      env=dict(self.x.env, DBUS_SESSION_BUS_ADDRESS=address)).stdout
            seen = json.loads(said)
            self.assertEqual(seen["window"], ["dialog", MAIN_TITLE])
            self.assertEqual(seen["controls"], [["label", "Your name?", "Your name?"],
                                                ["password text", "Your name?", ""],
                                                ["notification", "", ""],
                                                ["push button", "OK", None]])
            self.assertEqual(seen["typed"], "*" * len(answer), "the masked box gave its text away")
            self.assertTrue(seen["pressed"])
            self.assert_started_with(run, [b"--flag", answer.encode()])

    @native_only
    def test_keys_a_screen_reader_consumes_never_reach_the_native_window(self):
        # Every key goes to the screen reader first: those it consumes (Orca's learn-mode letter, its where-am-I key,
        # which would press OK) are dropped, the others reach the box in order, Return pressing OK.
        address = self.a11y_bus()
        probe = self.probe()
        with self.start("[Your name?]", "[tamblo_recorder]", env={"DBUS_SESSION_BUS_ADDRESS": address}) as run:
            window = run.window()
            listener = self.x.spawn_as_user(["/usr/bin/python3", "-B", probe, "--consume", "68", "ff8d"],
                                            env=dict(self.x.env, DBUS_SESSION_BUS_ADDRESS=address),
                                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, name="atspiprobe")
            self.addCleanup(listener.wait, 10)
            self.addCleanup(listener.stdin.close)
            self.assertEqual(listener.stdout.readline(), b"ready\n", self.x.log("atspiprobe"))
            self.x.activate(window)
            self.x.type("ah")
            self.x.key("KP_Enter")
            self.x.type("b")
            self.x.key("Return")
            self.assert_started_with(run, [b"ab"])

    # What any X client on the desktop learns of the keys typed into Tamblo: XInput 2 raw key events.

    def type_answer(self, env):
        """Types abc and Enter into a tamblo started with env, and waits for the answer to arrive."""
        with self.start("[Name]", "[tamblo_recorder]", env=env) as run:
            run.answer("abc")
            self.assert_started_with(run, [b"abc"])

    def test_x_listener_sees_the_keys_typed_into_an_x_window(self):
        seen = self.listen_for_raw_keys()
        self.type_answer(FORCE_X11)
        typed = [self.x.key_code(name) for name in ("a", "b", "c", "Return")]
        wait_for("the listener to see Enter", lambda: typed[-1] in seen())
        self.assertEqual(seen(), typed)

    @native_only
    def test_keys_typed_into_the_native_window_reach_no_x_client(self):
        seen = self.listen_for_raw_keys()
        self.type_answer({})
        # A key typed into an X window afterwards marks the end of the listener's events: anything that leaked from
        # the native window would come before it.
        marker = self.x.key_code("z")
        with self.start("[Name]", "[tamblo_recorder]", env=FORCE_X11) as run:
            run.answer("z", confirm=[])
            wait_for("the listener to see the marker key", lambda: marker in seen())
        self.assertEqual(seen(), [marker])

    def listen_for_raw_keys(self):
        listener = self.x.listen_for_raw_keys()
        self.addCleanup(listener.stop)
        return listener.seen


if __name__ == "__main__":
    unittest.main()
