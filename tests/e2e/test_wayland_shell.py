"""Tamblo's native Wayland window against a compositor that is slow, old or odd, on the tests' own compositor: a
compositor that never answers a token request or never configures a window costs a bounded wait, not a hang; an old
seat's devices go without a protocol error; a compositor without subsurfaces and title bars gets no libdecor (no
crash, and X11 takes over where Tamblo was only trying Wayland); LIBDECOR_PLUGIN_DIR loads nothing; activation
tokens go where they belong; and the window is drawn at the output's scale, the failure box dismissed quietly."""

import os
import re
import shutil

from harness import FAIL_TEXT, FAIL_TITLE, MAIN_TITLE, Run
from screen import ANSWR, OKBUT, WINDOW, Shot, px
from testcomp import SOCKET, CompositorTestCase, hex_text
from xsession import XSession

ARGS = ("[Your name?]", "[tamblo_recorder]")
MARKER_PLUGIN = os.environ["TAMBLO_MARKER_PLUGIN"]
LAUNCHER_TOKEN = "launcher-token"
GREY224 = (224, 224, 224)


def centre(box, dpi=96):
    """The middle of a design box in the window's logical pixels."""
    left, top, width, height = box
    return px(left, dpi) + px(width, dpi) // 2, px(top, dpi) + px(height, dpi) // 2


def solid_bounds(shot, colour, least):
    """The bounds (x0, y0, x1, y1) of the rows and of the columns that hold at least `least` pixels of the colour:
    a filled control's area, without the odd pixel of that colour in anti-aliased text; None when there is none."""
    hits = [(x, y) for y in range(shot.height) for x in range(shot.width) if shot.pixel(x, y) == colour]
    rows, columns = {}, {}
    for x, y in hits:
        rows[y] = rows.get(y, 0) + 1
        columns[x] = columns.get(x, 0) + 1
    ys = [y for y, n in rows.items() if n >= least]
    xs = [x for x, n in columns.items() if n >= least]
    return (min(xs), min(ys), max(xs) + 1, max(ys) + 1) if xs and ys else None


def libraries_mapped(pid):
    with open(f"/proc/{pid}/maps", encoding="utf-8", errors="replace") as maps:
        return {line.split()[-1] for line in maps if "/" in line}


class WaylandShell(CompositorTestCase):

    def test_unanswered_token_request_still_starts_the_program_after_a_close_request(self):
        run = self.start(*ARGS, options=["--never-token"])
        comp = run.session
        mark = comp.mark()
        window = run.answer("abc")
        comp.wait_event("token-request", since=mark)
        # The answer was accepted: a close asked for while Tamblo waits for the token does not take it back.
        comp.close_window(window)
        record = run.wait_record()
        self.assertEqual(record.args, [b"abc"])
        self.assertIsNone(record.activation_token)
        self.assertEqual(run.wait_exit(), 0)

    def test_window_never_configured_ends_tamblo_as_a_lost_compositor(self):
        def failed_start(run):
            # The query window is configured by hand and takes an answer; the failure box that follows is not.
            run.session.wait_event("initial-commit 1")
            run.session.command("configure 1")
            run.answer("abc")
            run.session.wait_event("initial-commit 2")

        rows = [
            ("query window", ARGS, None, [MAIN_TITLE]),
            ("failure box for a bad command line", ["[x]"], None, [FAIL_TITLE]),
            ("failure box after a failed start", ["[Your name?]", "[tamblo-no-such-program]"], failed_start,
             [MAIN_TITLE, FAIL_TITLE]),
        ]
        for name, args, before, made in rows:
            with self.subTest(name):
                run = self.start(*args, options=["--never-configure"])
                comp = run.session
                if before:
                    before(run)
                self.assertEqual(run.wait_exit(), 2)
                self.assertEqual(run.stderr(), FAIL_TEXT + b"\n")
                self.assertIsNone(run.record())
                # The windows Tamblo went on to show, each waiting for its first configure.
                shown = [int(e.split()[1]) for e in comp.events_since() if e.startswith("initial-commit ")]
                self.assertEqual([comp.toplevels[t].title for t in shown], made)

    def test_seat_devices_removed_and_restored_without_protocol_errors(self):
        # Each step: the capabilities, then the devices Tamblo must have let go of (1 pointer, 2 keyboard).
        steps = [(1, "keyboard"), (2, "pointer"), (0, "keyboard")]
        for version in (1, 2, 3, 5):
            with self.subTest(seat_version=version):
                run = self.start(*ARGS, options=["--seat-version", str(version)])
                comp = run.session
                window = run.window()
                mark = comp.mark()
                for caps, _ in steps:
                    comp.command(f"caps {caps}")
                comp.command("caps 3")
                # Tamblo answers the ping once it has handled every change before it and asked for the new devices;
                # a protocol error cuts it off first.
                comp.command("ping")
                comp.wait_event(re.compile(r"^(pong|protocol-error) "), since=mark)
                self.assertEqual(comp.protocol_errors(), [])
                comp.focus(window)
                comp.type("abc")
                x, y = centre(OKBUT)
                comp.command(f"pointer {window} {x} {y}")
                comp.command("button 272 down")
                comp.command("button 272 up")
                self.assertEqual(run.wait_record().args, [b"abc"])
                self.assertEqual(run.wait_exit(), 0)
                self.assertEqual(comp.protocol_errors(), [])
                releases = [e.split("-")[0] for e in comp.events_since() if e.endswith("-release-request")]
                expected = [device for _, device in steps] if version >= 3 else []
                self.assertEqual(releases, expected, "release requests")

    def test_compositor_without_subsurfaces_or_title_bars_gets_no_libdecor(self):
        options = ["--no-subcompositor", "--no-decoration-manager"]
        with self.subTest("trying Wayland: X11 takes over"):
            comp = self.compositor(options)
            x = XSession()
            self.addCleanup(x.close)
            run = Run(x, ARGS, env={"XDG_RUNTIME_DIR": comp.env["XDG_RUNTIME_DIR"], "WAYLAND_DISPLAY": SOCKET,
                                    "TAMBLO_BACKEND": None})
            self.addCleanup(run.stop)
            run.answer("abc")
            self.assertEqual(run.wait_record().args, [b"abc"])
            self.assertEqual(run.wait_exit(), 0)
            comp.wait_event("client-gone")
            self.assertEqual(comp.toplevels, {}, "a Wayland window was made")
        with self.subTest("Wayland asked for: the native window without a title bar"):
            run = self.start(*ARGS, options=options)
            comp = run.session
            window = run.window()
            decor = [path for path in libraries_mapped(run.proc.pid) if "libdecor" in os.path.basename(path)]
            self.assertEqual(decor, [], "libdecor loaded")
            self.assertEqual(comp.toplevels[window].size, (px(WINDOW[2], 96), px(WINDOW[3], 96), 1))
            run.answer("abc")
            self.assertEqual(run.wait_record().args, [b"abc"])
            self.assertEqual(run.wait_exit(), 0)

    def test_libdecor_plugin_dir_loads_no_library(self):
        rows = [("absolute folder", False), ("relative to the working directory", True)]
        for name, relative in rows:
            with self.subTest(name):
                comp = self.compositor(["--no-decoration-manager"])
                marker = os.path.join(comp.dir, "marker")
                folder = os.path.join(comp.dir, "plugins")
                os.mkdir(folder)
                shutil.copy(MARKER_PLUGIN, folder)
                value = "." if relative else folder
                run = Run(comp, ARGS, env={"TAMBLO_BACKEND": None, "LIBDECOR_PLUGIN_DIR": value,
                                           "TAMBLO_MARKER": marker},
                          cwd_files=[MARKER_PLUGIN] if relative else ())
                self.addCleanup(run.stop)
                run.answer("abc")
                record = run.wait_record()
                self.assertEqual(record.args, [b"abc"])
                self.assertEqual(record.libdecor_plugin_dir, value)
                self.assertEqual(run.wait_exit(), 0)
                self.assertFalse(os.path.exists(marker), "a library in LIBDECOR_PLUGIN_DIR was loaded")

    def test_launchers_token_activates_the_first_window_and_never_reaches_the_program(self):
        # Each row: the arguments, the compositor's options, and whether the started program gets the compositor's
        # fresh token; the failure box row starts nothing.
        rows = [
            ("query window", ARGS, [], True),
            ("failure box for a bad command line", ["[x]"], [], None),
            ("no xdg_activation_v1", ARGS, ["--no-activation"], False),
        ]
        for name, args, options, fresh in rows:
            with self.subTest(name):
                run = self.start(*args, options=options, env={"XDG_ACTIVATION_TOKEN": LAUNCHER_TOKEN})
                comp = run.session
                window = run.window() if fresh is not None else run.failure_box()
                if "--no-activation" not in options:
                    comp.wait_event(f"activate {hex_text(LAUNCHER_TOKEN)} {window}")
                if fresh is None:
                    self.assertEqual(run.dismiss_failure(), 2)
                    continue
                run.answer("abc")
                record = run.wait_record()
                self.assertEqual(run.wait_exit(), 0)
                if fresh:
                    self.assertEqual(record.activation_token, comp.wait_event("token-sent").split()[1])
                else:
                    self.assertIsNone(record.activation_token)
                activations = [e for e in comp.events_since() if e.startswith("activate ")]
                self.assertLessEqual(len(activations), 1, f"the launcher's token used again: {activations}")

    def test_window_at_output_scale_2_is_drawn_at_twice_the_size(self):
        run = self.start(*ARGS, options=["--output-scale", "2"])
        comp = run.session
        window = run.window()
        width, height = 2 * px(WINDOW[2], 96), 2 * px(WINDOW[3], 96)
        comp.wait_event(f"commit {window} {width} {height} 2")
        path = os.path.join(comp.dir, "shot.ppm")
        comp.command(f"shot {window} {path}")
        with open(path, "rb") as ppm:
            shot = Shot(ppm.read())
        self.assertEqual((shot.width, shot.height), (width, height))
        left, top, box_width, box_height = (2 * px(v, 96) for v in ANSWR)
        bounds = solid_bounds(shot, GREY224, 20)
        self.assertIsNotNone(bounds, "no answer box drawn")
        expected = (left, top, left + box_width, top + box_height)
        # The answer box's bevel, two pixels at scale 2, edges the grey.
        self.assertTrue(all(abs(a - b) <= 4 for a, b in zip(bounds, expected)),
                        f"answer box at {bounds}, not at {expected}")
        self.assertEqual(shot.pixel(width - 1, height - 1), (255, 255, 255), "the window's corner is not drawn")

    def test_dismissed_failure_box_prints_nothing_and_exits_2(self):
        run = self.start("[x]")
        self.assertEqual(run.dismiss_failure(), 2)
        self.assertEqual(run.stdout() + run.stderr(), b"")
