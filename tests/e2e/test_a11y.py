"""Tamblo as a screen reader meets it: over AT-SPI, read and driven with pyatspi alone.

Runs under dbus-run-session with Debian's /usr/bin/python3, which has pyatspi. The session bus gets the
accessibility bus's launcher with assistive technology switched on, as a desktop has while a screen reader runs.
The check that Tamblo loads nothing when assistive technology is off uses private session buses of its own.
"""

import os

from harness import XTestCase  # first: it puts the shared test tools on the path
from a11ybus import SessionBus, mapped_libraries, plugin_loaded, pump
from screen import ANSWR, bluish, rect
from xharness import wait_for

# Imported once the launcher runs, so that pyatspi finds the accessibility bus it started.
pyatspi = None
MAIN_BUS = None


def setUpModule():
    global pyatspi, MAIN_BUS
    MAIN_BUS = SessionBus(os.environ["DBUS_SESSION_BUS_ADDRESS"])
    MAIN_BUS.start_launcher()
    MAIN_BUS.set_status("IsEnabled", True)
    import pyatspi as module
    pyatspi = module


def tearDownModule():
    MAIN_BUS.close()


class Events:
    """The AT-SPI events of the given types, as (type, role name, name, detail1, any_data) rows."""

    def __init__(self, test, *types):
        self.rows = []
        self.types = types
        pyatspi.Registry.registerEventListener(self._heard, *types)
        test.addCleanup(pyatspi.Registry.deregisterEventListener, self._heard, *types)

    def _heard(self, event):
        data = event.any_data if isinstance(event.any_data, str) else None
        self.rows.append((event.type, event.source.getRoleName(), event.source.name, event.detail1, data))

    def wait(self, what, predicate, since=0):
        """Waits for a row, from the since'th on, that predicate accepts, and returns it."""
        def probe():
            pump()
            return next((row for row in self.rows[since:] if predicate(*row)), None)

        return wait_for(what, probe)


def find_application(run):
    """Tamblo's application on the accessibility bus, once the registry lists it."""
    def probe():
        pump()
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "tamblo" and app.get_process_id() == run.proc.pid:
                return app
        if not run.running():
            raise AssertionError(f"tamblo ended with status {run.proc.returncode}")
        return None

    return wait_for("tamblo on the accessibility bus", probe)


class ScreenReaderTest(XTestCase):
    """What a screen reader finds of the query window, and what it can do with it."""

    def application(self, run):
        return find_application(run)

    def window(self, run):
        """The window's frame and its controls: prompt, answer box, message line, OK button."""
        frame = self.application(run)[0]
        return frame, [frame[i] for i in range(frame.childCount)]

    def test_window_reads_as_a_dialog_with_labelled_controls(self):
        run = self.start("[Your name?]", "[tamblo_recorder]")
        frame, controls = self.window(run)
        self.assertEqual((frame.getRole(), frame.name), (pyatspi.ROLE_DIALOG, "Tamblo v1.1"))
        self.assertEqual([(c.getRole(), c.name) for c in controls],
                         [(pyatspi.ROLE_LABEL, "Your name?"), (pyatspi.ROLE_PASSWORD_TEXT, "Your name?"),
                          (pyatspi.ROLE_NOTIFICATION, ""), (pyatspi.ROLE_PUSH_BUTTON, "OK")])
        prompt, answr, emsg, okbut = controls

        def relations(accessible):
            return {(r.getRelationType(), tuple(r.getTarget(i).name for i in range(r.getNTargets())))
                    for r in accessible.getRelationSet()}

        self.assertEqual(relations(answr), {(pyatspi.RELATION_LABELLED_BY, ("Your name?",))})
        self.assertEqual(relations(prompt), {(pyatspi.RELATION_LABEL_FOR, ("Your name?",))})
        self.assertTrue(answr.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertTrue(answr.getState().contains(pyatspi.STATE_EDITABLE))
        self.assertFalse(emsg.getState().contains(pyatspi.STATE_SHOWING), "an empty message line shows")
        action = okbut.queryAction()
        self.assertEqual([(action.getName(i), action.getKeyBinding(i)) for i in range(action.nActions)],
                         [("click", "<Alt>o")])
        self.assertTrue(okbut.getState().contains(pyatspi.STATE_IS_DEFAULT))
        self.assertTrue(run.running())

    def test_answer_given_through_atspi_starts_the_program(self):
        rows = [
            ("masked, plain word", [], "Ann"),
            ("masked, spaces and accents kept", [], " pass wörd ✓ "),
            ("shown as typed", ["[P=N]"], "héllo there"),
        ]
        for name, options, answer in rows:
            with self.subTest(name), self.start("[Your name?]", "[tamblo_recorder --flag]", *options) as run:
                _, (_, answr, _, okbut) = self.window(run)
                self.assertTrue(answr.queryEditableText().insertText(0, answer, len(answer.encode())))
                self.assertTrue(okbut.queryAction().doAction(0))
                self.assert_started_with(run, [b"--flag", answer.encode()])

    def test_masked_answer_cannot_be_read(self):
        rows = [
            ("masked", [], pyatspi.ROLE_PASSWORD_TEXT, "******", "*"),
            ("shown as typed", ["[P=N]"], pyatspi.ROLE_TEXT, "secret", "x"),
        ]
        for name, options, role, readable, typed_reads in rows:
            with self.subTest(name), self.start("[Password?]", "[tamblo_recorder]", *options) as run:
                _, (_, answr, _, _) = self.window(run)
                events = Events(self, "object:text-changed:insert")
                self.assertEqual(answr.getRole(), role)
                answr.queryEditableText().insertText(0, "secret", 6)
                text = answr.queryText()
                self.assertEqual(text.getText(0, -1), readable)
                self.assertEqual(text.getStringAtOffset(2, pyatspi.TEXT_GRANULARITY_LINE)[0], readable)
                inserted = events.wait("the inserted text", lambda _k, _r, _n, at, _d: at == 0)
                self.assertEqual(inserted[4], readable)
                # Typing is reported as it shows, too.
                self.x.activate(run.window())
                self.x.type("x")
                typed = events.wait("the typed character", lambda _k, _r, _n, at, _d: at == 6)
                self.assertEqual(typed[4], typed_reads)

    def test_invalid_entry_is_announced(self):
        run = self.start("[Code?]", "[tamblo_recorder]", "[L=5]")
        _, (_, answr, emsg, okbut) = self.window(run)
        events = Events(self, "object:state-changed:showing", "object:property-change:accessible-name")
        answr.queryEditableText().insertText(0, "abc", 3)
        okbut.queryAction().doAction(0)
        events.wait("the message line's new text",
                    lambda kind, role, name, _d, data: kind == "object:property-change:accessible-name"
                    and role == "notification" and data == "---> Invalid entry")
        events.wait("the message line to show",
                    lambda kind, role, _n, detail, _d: kind == "object:state-changed:showing"
                    and role == "notification" and detail == 1)
        self.assertEqual(emsg.name, "---> Invalid entry")
        self.assertTrue(answr.getState().contains(pyatspi.STATE_INVALID_ENTRY))
        self.assertEqual(answr.queryText().characterCount, 0)
        errors = [r for r in answr.getRelationSet() if r.getRelationType() == pyatspi.RELATION_ERROR_MESSAGE]
        self.assertEqual([r.getTarget(0).name for r in errors], ["---> Invalid entry"])
        # The message stands until the next OK, but the box is no longer invalid once the answer would pass.
        answr.queryEditableText().insertText(0, "abcd", 4)
        self.assertTrue(answr.getState().contains(pyatspi.STATE_INVALID_ENTRY))
        answr.queryEditableText().insertText(4, "e", 1)
        self.assertFalse(answr.getState().contains(pyatspi.STATE_INVALID_ENTRY))
        self.assertEqual(emsg.name, "---> Invalid entry")
        self.assertTrue(run.running())
        self.assertIsNone(run.record())

    def test_focus_changes_are_reported(self):
        events = Events(self, "object:state-changed:focused", "window:activate")
        run = self.start("[Your name?]", "[tamblo_recorder]")
        _, (_, answr, _, okbut) = self.window(run)
        events.wait("the window's activation", lambda kind, role, name, _d, _a: kind == "window:activate"
                    and (role, name) == ("dialog", "Tamblo v1.1"))
        events.wait("the box's focus", lambda kind, role, _n, detail, _a: role == "password text" and detail == 1)
        self.x.activate(run.window())
        self.x.key("Tab")
        events.wait("the box losing the focus", lambda kind, role, _n, detail, _a: role == "password text"
                    and detail == 0)
        events.wait("the button's focus", lambda kind, role, _n, detail, _a: role == "push button" and detail == 1)
        since = len(events.rows)
        self.assertTrue(answr.queryComponent().grabFocus())
        events.wait("the focus back in the box",
                    lambda kind, role, _n, detail, _a: role == "password text" and detail == 1, since)
        self.assertTrue(answr.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertFalse(okbut.getState().contains(pyatspi.STATE_FOCUSED))


    def test_failure_box_reads_as_an_alert(self):
        run = self.start("[Only a prompt]")
        app = self.application(run)
        alert = wait_for("the failure box's alert", lambda: next(
            (w for w in (app[i] for i in range(app.childCount)) if w and w.getRole() == pyatspi.ROLE_ALERT), None))
        self.assertEqual(alert.name, "Tamblo Input Error")
        self.assertEqual([(c.getRole(), c.name) for c in (alert[i] for i in range(alert.childCount))],
                         [(pyatspi.ROLE_LABEL, "Invalid program parm, see documentation"),
                          (pyatspi.ROLE_PUSH_BUTTON, "OK")])
        self.assertEqual(alert.description, "Invalid program parm, see documentation")
        self.assertEqual([w.getRole() for w in (app[i] for i in range(app.childCount))], [pyatspi.ROLE_ALERT],
                         "a query window that never showed is not offered")
        ok = alert[1]
        wait_for("the box's OK to have the focus", lambda: ok.getState().contains(pyatspi.STATE_FOCUSED))
        self.assertTrue(ok.queryAction().doAction(0))
        self.assertEqual(run.wait_exit(), 2)
        self.assertIsNone(run.record())


class KeystrokeListener:
    """A screen reader's keystroke listener, registered as Orca registers its own: synchronous and preemptive, for
    presses and releases. It consumes the keys whose keysyms are in consume and records every key it hears as (type,
    keysym, text, is text)."""

    MASKS = [0, 1, 16, 17]  # none, Shift, NumLock, both

    def __init__(self, test, consume):
        self.heard = []
        self.consume = consume
        kinds = (pyatspi.KEY_PRESSED_EVENT, pyatspi.KEY_RELEASED_EVENT)
        pyatspi.Registry.registerKeystrokeListener(self._key, mask=self.MASKS, kind=kinds, synchronous=True,
                                                   preemptive=True)
        test.addCleanup(pyatspi.Registry.deregisterKeystrokeListener, self._key, mask=self.MASKS, kind=kinds)

    def _key(self, event):
        self.heard.append((event.type, event.id, event.event_string, event.is_text))
        return event.id in self.consume

    def wait_heard(self, what, predicate):
        """Waits, answering the registry meanwhile, until the keys heard satisfy predicate."""
        def probe():
            pump()
            return predicate(self.heard)

        wait_for(f"the screen reader to hear {what}", probe)

    def typed(self):
        """The text of the key presses heard that type text."""
        return "".join(text for kind, _id, text, is_text in self.heard if kind == pyatspi.KEY_PRESSED_EVENT and is_text)


class ScreenReaderKeysTest(XTestCase):
    """Keys reach the screen reader before the window, as in GTK programs: the screen reader's own commands never
    reach the answer box."""

    def application(self, run):
        return find_application(run)

    def test_keys_a_screen_reader_consumes_never_reach_the_box(self):
        h, kp_subtract, kp_enter = 0x68, 0xFFAD, 0xFF8D
        rows = [
            # name, options, keys typed as (kind, what), the keysyms the listener consumes, the answer started with
            ("Orca's learn mode letter and flat review key", [], [("type", "ah"), ("key", "KP_Subtract"),
                                                                   ("type", "b")], {h, kp_subtract}, b"ab"),
            ("Orca's where-am-I does not press OK", ["[P=N]"], [("type", "xy"), ("key", "KP_Enter"),
                                                                  ("key", "BackSpace"), ("type", "z")],
             {kp_enter}, b"xz"),
        ]
        for name, options, keys, consume, answer in rows:
            with self.subTest(name), self.start("[Your name?]", "[tamblo_recorder]", *options) as run:
                self.application(run)
                listener = KeystrokeListener(self, consume)
                self.x.activate(run.window())
                for kind, what in keys:
                    self.x.type(what) if kind == "type" else self.x.key(what)
                typed = "".join(w for k, w in keys if k == "type")
                listener.wait_heard("every key", lambda heard: all(ch in listener.typed() for ch in typed) and all(
                    any(key == wanted for _k, key, _t, _i in heard) for wanted in consume))
                self.assertTrue(run.running(), "a consumed key pressed OK")
                self.x.key("Return")
                listener.wait_heard("Return", lambda heard: any(key == 0xFF0D for _k, key, _t, _i in heard))
                self.assert_started_with(run, [answer])

    def test_a_screen_reader_turned_on_later_finds_the_window(self):
        MAIN_BUS.set_status("IsEnabled", False)
        self.addCleanup(MAIN_BUS.set_status, "IsEnabled", True)
        run = self.start("[Your name?]", "[tamblo_recorder]")
        window = run.window()
        self.x.activate(window)
        self.x.type("x")
        self.x.wait_shot(window, "the typed character", lambda s: bluish(s.pixels(rect(ANSWR, 96))))
        self.assertFalse(plugin_loaded(run.proc.pid), "the plugin loaded with assistive technology off")
        MAIN_BUS.set_status("ScreenReaderEnabled", True)
        self.addCleanup(MAIN_BUS.set_status, "ScreenReaderEnabled", False)
        frame = self.application(run)[0]
        self.assertEqual(frame.name, "Tamblo v1.1")
        self.assertEqual(frame[1].queryText().getText(0, -1), "*")


class AssistiveTechnologyOffTest(XTestCase):
    """Tamblo loads the plugin, and libdbus with it, only when the session bus says assistive technology is on, and
    then at once, whenever that is."""

    def test_plugin_loads_only_when_assistive_technology_is_on(self):
        rows = [
            # name, a session bus, its launcher, statuses set true, extra environment, plugin expected at once
            ("no session bus", False, False, [], {}, False),
            ("a bus without the launcher", True, False, [], {}, False),
            ("the launcher, assistive technology off", True, True, [], {}, False),
            ("IsEnabled, but NO_AT_BRIDGE=1", True, True, ["IsEnabled"], {"NO_AT_BRIDGE": "1"}, False),
            ("IsEnabled", True, True, ["IsEnabled"], {}, True),
            ("ScreenReaderEnabled", True, True, ["ScreenReaderEnabled"], {}, True),
        ]
        for name, with_bus, with_launcher, statuses, extra, expected in rows:
            with self.subTest(name):
                bus = SessionBus() if with_bus else None
                if bus:
                    self.addCleanup(bus.close)
                if with_launcher:
                    bus.start_launcher()
                for status in statuses:
                    bus.set_status(status, True)
                mark = bus.mark() if bus else 0
                env = dict(extra, DBUS_SESSION_BUS_ADDRESS=bus.address if bus else None)
                with self.start("[Your name?]", "[tamblo_recorder]", env=env) as run:
                    window = run.window()
                    if expected:
                        wait_for("the plugin", lambda: plugin_loaded(run.proc.pid))
                        continue
                    # A key handled proves the event loop runs, and the question comes before the loop.
                    self.x.activate(window)
                    self.x.type("x")
                    self.x.wait_shot(window, "the typed character", lambda s: bluish(s.pixels(rect(ANSWR, 96))))
                    self.assertFalse(plugin_loaded(run.proc.pid), sorted(mapped_libraries(run.proc.pid)))
                    if not bus:
                        continue
                    if "NO_AT_BRIDGE" in extra:
                        self.assertEqual(bus.clients_since(mark)[0], [], "tamblo talked to the session bus")
                        continue
                    # Tamblo keeps listening: turning assistive technology on now loads the plugin.
                    wait_for("tamblo's watch on the session bus", lambda: bus.clients_since(mark)[0])
                    if not with_launcher:
                        bus.start_launcher()
                    bus.set_status("IsEnabled", True)
                    wait_for("the plugin, once assistive technology is on", lambda: plugin_loaded(run.proc.pid))
