"""Tamblo's Wayland window on the tests' own compositor: the window it maps, the answer typed into it reaching the
started program, and a close request that starts nothing."""

from testcomp import CompositorTestCase


class TestComp(CompositorTestCase):

    def test_query_window_maps_with_its_title_app_id_and_server_side_title_bar(self):
        run = self.start("[Your name?]", "[tamblo_recorder]")
        window = run.window()
        comp = run.session
        toplevel = comp.toplevels[window]
        self.assertEqual(toplevel.app_id, "tamblo")
        # Fixed size: equal bounds, and the buffer drawn at that size at the output's scale of 1.
        min_size = comp.wait_event(f"min-size {window}").split()[2:]
        self.assertEqual(comp.wait_event(f"max-size {window}").split()[2:], min_size)
        self.assertEqual(list(toplevel.size), [int(min_size[0]), int(min_size[1]), 1])
        # Asked for before the first commit, so the first configure already carries the compositor's answer.
        events = comp.events_since()
        first_configure = events.index(comp.wait_event(f"configured {window}"))
        self.assertLess(events.index(f"decoration-object {window}"), first_configure)
        self.assertLess(events.index(f"decoration {window} 2"), first_configure)
        # The compositor draws the title bar, so libdecor, whose plugins bring cairo, pango and GIO, stays unloaded.
        with open(f"/proc/{run.proc.pid}/maps", encoding="utf-8") as maps:
            self.assertEqual({line.split()[-1] for line in maps if "libdecor" in line}, set())

    def test_typed_answer_and_return_start_the_program(self):
        run = self.start("[Your name?]", "[tamblo_recorder]")
        run.answer("abc")
        self.assertEqual(run.wait_record().args, [b"abc"])
        self.assertEqual(run.wait_exit(), 0)

    def test_close_request_ends_tamblo_starting_nothing(self):
        run = self.start("[Your name?]", "[tamblo_recorder]")
        # An answer waits in the box: the close request must not start it.
        window = run.answer("abc", confirm=())
        run.session.close_window(window)
        self.assertEqual(run.wait_exit(), 1)
        self.assertIsNone(run.record())
