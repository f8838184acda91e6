"""Tamblo against buses that answer as an attacker would: any process of the user can claim the accessibility bus's
launcher or its registry, and a session can name any transport. None of them may run a program, freeze the window
or crash Tamblo; typed answers still reach the program.

Runs under dbus-run-session with Debian's /usr/bin/python3, like the other screen-reader tests.
"""

import os
import subprocess

from harness import XTestCase  # first: it puts the shared test tools on the path
from a11ybus import SessionBus, full_socket, plugin_loaded, pump, stand_in_launcher, stand_in_registry
from xharness import wait_for

from gi.repository import GLib  # noqa: E402


def processes_named(name):
    return set(subprocess.run(["pgrep", "-x", name], capture_output=True, text=True).stdout.split())


class HostileBusTest(XTestCase):

    def answer_reaches_the_program(self, run, answer="abc"):
        """Types an answer and Enter: the program starts with it, however long the screen-reader side waits."""
        run.answer(answer)
        self.assert_started_with(run, [answer.encode()])

    def bus(self):
        bus = SessionBus()
        self.addCleanup(bus.close)
        return bus

    def test_session_buses_on_other_transports_are_not_talked_to(self):
        rows = [
            ("a runtime directory", "unix:runtime=yes"),
            ("TCP", "tcp:host=127.0.0.1,port=9"),
            ("autolaunch, which would start a bus", "autolaunch:"),
            ("a program to run", "unixexec:path=/usr/bin/dbus-daemon,argv1=--session"),
        ]
        launchers = processes_named("dbus-launch")
        for name, address in rows:
            with self.subTest(name):
                with self.start("[Your name?]", "[tamblo_recorder]",
                                env={"DBUS_SESSION_BUS_ADDRESS": address, "AT_SPI_BUS_ADDRESS": None}) as run:
                    run.window()
                    self.assertFalse(plugin_loaded(run.proc.pid))
                    self.answer_reaches_the_program(run)
        self.assertEqual(processes_named("dbus-launch") - launchers, set(), "a dbus-launch was started")

    def test_an_accessibility_bus_address_that_is_no_unix_socket_is_refused(self):
        marker = os.path.join(self.x.dir, "pwned")
        for address in [f"unixexec:path=/usr/bin/touch,argv1={marker}", "tcp:host=127.0.0.1,port=9"]:
            with self.subTest(address):
                session = self.bus()
                launcher = stand_in_launcher(session, address)
                with self.start("[Your name?]", "[tamblo_recorder]",
                                env={"DBUS_SESSION_BUS_ADDRESS": session.address, "AT_SPI_BUS_ADDRESS": None}) as run:
                    run.window()
                    launcher.wait_call("GetAddress")
                    self.assertFalse(plugin_loaded(run.proc.pid))
                    self.answer_reaches_the_program(run)
                    self.assertFalse(os.path.exists(marker), "the address ran a program")

    def test_an_accessibility_bus_that_never_accepts_does_not_freeze_the_window(self):
        path = os.path.join(self.x.dir, "full-socket")
        server, clients = full_socket(path)
        self.addCleanup(server.close)
        for client in clients:
            self.addCleanup(client.close)
        session = self.bus()
        launcher = stand_in_launcher(session, "unix:path=" + path)
        run = self.start("[Your name?]", "[tamblo_recorder]",
                         env={"DBUS_SESSION_BUS_ADDRESS": session.address, "AT_SPI_BUS_ADDRESS": None})
        run.window()
        launcher.wait_call("GetAddress")
        wait_for("the plugin", lambda: plugin_loaded(run.proc.pid))
        self.answer_reaches_the_program(run)

    def test_a_registry_that_answers_wrongly_or_never_does_not_stop_tamblo(self):
        rows = [
            # name, Embed's reply signature and value, the key events' answer (None: never)
            ("Embed answered with ((ii))", "(ii)", (1, 2), False),
            ("Embed answered with ((s))", "(s)", ("x",), False),
            ("keys never answered", "(so)", (":1.0", "/org/a11y/atspi/accessible/root"), None),
        ]
        for name, signature, value, keys in rows:
            with self.subTest(name):
                session = self.bus()
                accessibility = self.bus()
                stand_in_launcher(session, accessibility.address)
                registry = stand_in_registry(accessibility, signature, lambda v=value: v, lambda k=keys: k)
                run = self.start("[Your name?]", "[tamblo_recorder]",
                                 env={"DBUS_SESSION_BUS_ADDRESS": session.address, "AT_SPI_BUS_ADDRESS": None})
                run.window()
                registry.wait_call("Embed")
                # A round trip through the loop after the reply: a key typed now is handled after Embed's answer.
                self.x.activate(run.window())
                self.x.type("a")
                if keys is None:
                    registry.wait_call("NotifyListenersSync")
                self.x.type("bc")
                self.x.key("Return")

                def started():
                    pump()  # the stand-in registry answers from this process
                    return run.record()

                record = wait_for("the started program's record", started)
                self.assertEqual(record.args, [b"abc"])
                self.assertEqual(run.wait_exit(), 0)


del GLib
