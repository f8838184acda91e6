"""Tamblo as a screen reader meets it: over AT-SPI, read and driven with pyatspi alone.

Runs under dbus-run-session with Debian's /usr/bin/python3, which has pyatspi. The session bus gets the
accessibility bus's launcher with assistive technology switched on, as a desktop has while a screen reader runs.
The check that Tamblo loads nothing when assistive technology is off uses private session buses of its own.
"""

import os
import select
import shutil
import subprocess
import tempfile

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from harness import XTestCase  # noqa: E402
from screen import ANSWR, bluish, rect  # noqa: E402
from xharness import WAIT, die_with_parent, end_process, wait_for  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PLUGIN = "libtamblo-a11y.so"
LIBDBUS = "libdbus-1.so"

# Imported once the launcher runs, so that pyatspi finds the accessibility bus it started.
pyatspi = None
MAIN_BUS = None


def pump():
    """Handles what has arrived for this process's GLib clients: pyatspi's events, bus signals."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def mapped_libraries(pid):
    with open(f"/proc/{pid}/maps") as maps:
        return {os.path.basename(line.split()[-1]) for line in maps if "/" in line}


class SessionBus:
    """A D-Bus session bus: the one at address, or a private dbus-daemon started here. It records the bus's
    NameOwnerChanged signals, which show each client's connection come and go."""

    def __init__(self, address=None):
        self.procs = []
        self.dir = tempfile.mkdtemp(prefix="tamblo-bus-")
        if address is None:
            address = self._start_daemon()
        self.address = address
        self.changes = []
        self.connection = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.connection.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE, self._changed)

    def _spawn(self, argv, **kwargs):
        log = open(os.path.join(self.dir, os.path.basename(argv[0]) + ".log"), "ab")
        proc = subprocess.Popen(argv, stdin=subprocess.DEVNULL, stderr=log, preexec_fn=die_with_parent, **kwargs)
        log.close()
        self.procs.append(proc)
        return proc

    def _start_daemon(self):
        daemon = self._spawn(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE)
        if not select.select([daemon.stdout], [], [], WAIT)[0]:
            raise AssertionError("dbus-daemon did not say its address")
        return daemon.stdout.readline().decode().strip()

    def _changed(self, _connection, _sender, _path, _interface, _signal, parameters):
        self.changes.append(parameters.unpack())

    def call(self, destination, path, interface, method, parameters, reply="()"):
        return self.connection.call_sync(destination, path, interface, method, parameters,
                                         GLib.VariantType(reply), Gio.DBusCallFlags.NONE, int(WAIT * 1000),
                                         None).unpack()

    def has_owner(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         GLib.Variant("(s)", (name,)), "(b)")[0]

    def start_launcher(self):
        """Starts the accessibility bus's launcher, with its bus up at once, and waits for it on the bus. Its
        settings live in memory: a launcher keeps the statuses in the user's settings, which must neither decide
        a test nor outlast it. Its socket goes in a runtime directory of its own, since launchers without one
        share a path in the home directory."""
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        self._spawn([LAUNCHER, "--launch-immediately"],
                    env=dict(self.env(), GSETTINGS_BACKEND="memory", XDG_RUNTIME_DIR=runtime))
        wait_for("the accessibility bus's launcher", lambda: self.has_owner("org.a11y.Bus"))

    def set_status(self, name, value):
        """Sets org.a11y.Status's IsEnabled or ScreenReaderEnabled, as a desktop does for a screen reader."""
        self.call("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                  GLib.Variant("(ssv)", ("org.a11y.Status", name, GLib.Variant("b", value))))

    def env(self):
        return dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address)

    def mark(self):
        pump()
        return len(self.changes)

    def clients_since(self, mark):
        """The unique names of the clients that connected since mark, in order, and those that left again."""
        pump()
        came = [name for name, old, new in self.changes[mark:] if name.startswith(":") and not old and new]
        went = {name for name, old, new in self.changes[mark:] if name.startswith(":") and old and not new}
        return came, went

    def close(self):
        self.connection.close_sync(None)
        for proc in reversed(self.procs):
            end_process(proc)
        shutil.rmtree(self.dir, ignore_errors=True)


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


class ScreenReaderTest(XTestCase):
    """What a screen reader finds of the query window, and what it can do with it."""

    def application(self, run):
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

    def window(self, run):
        """The window's frame and its controls: prompt, answer box, message line, OK button."""
        frame = self.application(run)[0]
        return frame, [frame[i] for i in range(frame.childCount)]

    def test_window_reads_as_a_dialog_with_labelled_controls(self):
        run = self.start("[Your name?]", "[tamblo_recorder]")
        frame, controls = self.window(run)
        self.assertEqual((frame.getRole(), frame.name), (pyatspi.ROLE_FRAME, "Tamblo v1.1"))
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
        self.assertTrue(run.running())
        self.assertIsNone(run.record())

    def test_focus_changes_are_reported(self):
        events = Events(self, "object:state-changed:focused", "window:activate")
        run = self.start("[Your name?]", "[tamblo_recorder]")
        _, (_, answr, _, okbut) = self.window(run)
        events.wait("the window's activation", lambda kind, role, name, _d, _a: kind == "window:activate"
                    and (role, name) == ("frame", "Tamblo v1.1"))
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


class AssistiveTechnologyOffTest(XTestCase):
    """Tamblo loads the plugin, and libdbus with it, only when the session bus says assistive technology is on."""

    def test_plugin_loads_only_when_assistive_technology_is_on(self):
        rows = [
            # name, a session bus, its launcher, statuses set true, extra environment, plugin expected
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
                    if with_bus and "NO_AT_BRIDGE" not in extra:
                        # Tamblo's question to the bus ends, and its connection with it, once Tamblo has decided.
                        def decided():
                            came, went = bus.clients_since(mark)
                            return came and came[0] in went

                        wait_for("tamblo's question to the session bus to end", decided)
                    else:
                        # A key handled proves the event loop runs, and the question comes before the loop.
                        self.x.activate(window)
                        self.x.type("x")
                        self.x.wait_shot(window, "the typed character", lambda s: bluish(s.pixels(rect(ANSWR, 96))))
                        if bus:
                            self.assertEqual(bus.clients_since(mark)[0], [], "tamblo talked to the session bus")
                    libraries = mapped_libraries(run.proc.pid)
                    self.assertEqual(PLUGIN in libraries, expected, sorted(libraries))
                    self.assertEqual(any(lib.startswith(LIBDBUS) for lib in libraries), expected, sorted(libraries))
