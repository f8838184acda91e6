"""Tamblo on GNOME's compositor: mutter, headless, without Xwayland, so any window that shows is a native Wayland
one. mutter draws no title bars for its clients, so Tamblo draws its own through libdecor. Keys come from mutter's
remote-desktop D-Bus interface; which windows Tamblo has mapped, and where the keyboard is, come from Tamblo's own
protocol log (WAYLAND_DEBUG), as mutter headless offers no window list. No pixels are checked: mutter headless
gives no screenshot to a client without PipeWire.

Runs under Debian's Python, for python3-dbus."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

import ctypes

import dbus

from harness import FAIL_TEXT, FAIL_TITLE, MAIN_TITLE, RECORDER, TAMBLO, Run, XTestCase
from protolog import ProtocolLog, drawn_subsurfaces
from xharness import UTF8_ENV, WAIT, die_with_parent, end_process, wait_for

SOCKET = "tamblo-mutter"
REMOTE = "org.gnome.Mutter.RemoteDesktop"
KEYSYMS = {"Return": 0xFF0D, "Escape": 0xFF1B, "Tab": 0xFF09, "Alt_L": 0xFFE9, "Shift_L": 0xFFE1, "F4": 0xFFC1}
PLUGIN = os.path.join(os.environ["TAMBLO_PLUGIN_DIR"], "libtamblo-wayland.so")


def keysym(character):
    """The X keysym of a character: Latin-1 as itself, the rest as Unicode keysyms."""
    code = ord(character)
    return code if 0x20 <= code <= 0xFF else 0x01000000 + code


def loaded_path(soname):
    """Where the dynamic linker finds a library, as this process maps it."""
    ctypes.CDLL(soname)
    with open("/proc/self/maps", encoding="utf-8") as maps:
        return next(line.split()[-1] for line in maps if "/" + soname in line)


class MutterSession:
    """mutter as a headless Wayland compositor with one virtual monitor and no X server, on a session bus of its
    own, in a runtime directory of its own, and a remote-desktop session on that bus for keys."""

    def __init__(self):
        self.runs = []
        self.timeout = WAIT
        self.dir = tempfile.mkdtemp(prefix="tamblo-mutter-")
        self.mutter = None
        self.bus_daemon = None
        self.bus = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _start(self):
        runtime = os.path.join(self.dir, "runtime")
        os.mkdir(runtime, 0o700)
        env = {name: value for name, value in os.environ.items()
               if name not in ("DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "DBUS_SESSION_BUS_ADDRESS")
               and not name.startswith("XDG_SESSION")}
        env.update(XDG_RUNTIME_DIR=runtime, **UTF8_ENV)
        # The bus and mutter are this session's own children, so that close() ends both by their ids.
        self.bus_daemon = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address"], env=env,
                                           stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                           preexec_fn=die_with_parent)
        address = self.bus_daemon.stdout.readline().decode().strip()
        if not address:
            raise AssertionError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.log_path = os.path.join(self.dir, "mutter-log")
        with open(self.log_path, "wb") as log:
            self.mutter = subprocess.Popen(
                ["mutter", "--headless", "--wayland", "--no-x11", f"--wayland-display={SOCKET}",
                 "--virtual-monitor", "1024x768", "--sm-disable"],
                env=env, stdin=subprocess.DEVNULL, stdout=log, stderr=subprocess.STDOUT, preexec_fn=die_with_parent)

        def ready():
            if self.mutter.poll() is not None:
                raise AssertionError(f"mutter ended with status {self.mutter.returncode}: {self.mutter_log()[-500:]!r}")
            return os.path.exists(os.path.join(runtime, SOCKET))

        wait_for("mutter's Wayland socket", ready, self.timeout)
        # Tamblo gets no session bus: its screen-reader plugin stays unloaded.
        self.env = {name: value for name, value in env.items() if name != "DBUS_SESSION_BUS_ADDRESS"}
        self.env.update(WAYLAND_DISPLAY=SOCKET, WAYLAND_DEBUG="client")
        self.bus = dbus.bus.BusConnection(address)
        remote = wait_for("mutter's remote desktop", lambda: self._remote(REMOTE), self.timeout)
        path = remote.CreateSession(dbus_interface=REMOTE)
        self.keys = self.bus.get_object(REMOTE, path)
        self.keys.Start(dbus_interface=f"{REMOTE}.Session")
        # mutter gives its seat a keyboard once the virtual one has pressed a key.
        self._press(KEYSYMS["Shift_L"])

    def _remote(self, name):
        try:
            remote = self.bus.get_object(name, "/org/gnome/Mutter/RemoteDesktop")
            remote.Introspect(dbus_interface="org.freedesktop.DBus.Introspectable")
            return remote
        except dbus.DBusException:
            return None

    def mutter_log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as text:
            return text.read()

    def close(self):
        for run in list(self.runs):
            end_process(run.proc)
        if self.bus is not None:
            self.bus.close()
        for process in (self.mutter, self.bus_daemon):
            if process is not None:
                end_process(process)
        if self.bus_daemon is not None:
            self.bus_daemon.stdout.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    @staticmethod
    def log(run):
        return ProtocolLog(run.stderr().decode("utf-8", "replace"))

    def windows(self, title):
        """The toplevels titled title that running tamblos have mapped, as (run, toplevel) pairs."""
        return [(run, toplevel["surface"]) for run in self.runs if run.running()
                for toplevel in self.log(run).shown(title)]

    def wait_window(self, title, timeout, check):
        def probe():
            check()
            found = self.windows(title)
            return found and found[0]

        return wait_for(f"a window titled {title!r}", probe, timeout)

    def activate(self, window):
        """Waits until the window has the keyboard: mutter focuses a new window itself."""
        run, surface = window
        wait_for("the window to take the keyboard", lambda: self.log(run).keyboard_on == surface, self.timeout)

    def _press(self, *symbols):
        for symbol in symbols:
            self.keys.NotifyKeyboardKeysym(dbus.UInt32(symbol), True, dbus_interface=f"{REMOTE}.Session")
        for symbol in reversed(symbols):
            self.keys.NotifyKeyboardKeysym(dbus.UInt32(symbol), False, dbus_interface=f"{REMOTE}.Session")

    def type(self, text):
        for character in text:
            self._press(keysym(character))

    def key(self, *names):
        """Presses each key in turn; names joined with + are held together, as Alt_L+F4."""
        for name in names:
            self._press(*(KEYSYMS[part] for part in name.split("+")))


@unittest.skipUnless(os.path.exists(PLUGIN), "this build has no Wayland plugin")
class Mutter(XTestCase):

    @classmethod
    def setUpClass(cls):
        cls.x = MutterSession()
        cls.addClassCleanup(cls.x.close)

    def start(self, *args, env=None):
        run = Run(self.x, args, env=env, program=TAMBLO, recorder=RECORDER)
        self.addCleanup(run.stop)
        return run

    def test_window_is_native_with_a_title_bar_of_its_own(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            run.window()
            log = self.x.log(run)
            app_ids = [line for line in log.lines if "-> xdg_toplevel@" in line and ".set_app_id(" in line]
            self.assertTrue(app_ids and all(line.endswith('set_app_id("tamblo")') for line in app_ids), app_ids)
            # libdecor's plugin draws the title bar and borders into subsurfaces of the window; the one that draws
            # nothing makes none.
            self.assertTrue(drawn_subsurfaces(log), "nothing drawn around the window")
            # Not resizable: its bounds, last set with the title bar's height added, are equal.
            bounds = {}
            for line in log.lines:
                found = re.search(r"-> xdg_toplevel@\d+\.set_(min|max)_size\((.*)\)$", line)
                if found:
                    bounds[found.group(1)] = found.group(2)
            self.assertEqual(bounds.get("min"), bounds.get("max"))
            self.assertNotIn(bounds.get("min"), (None, "0, 0"))

    def test_libdecor_counts_only_with_a_drawing_plugin_beside_it(self):
        # A copy of libdecor found first: its plugins are looked for beside it. Without one libdecor would draw
        # nothing, so Tamblo takes X11, and with no X server here ends with the failure text and status 2.
        library = loaded_path("libdecor-0.so.0")
        plugin = os.path.join(os.path.dirname(library), "libdecor", "plugins-1", "libdecor-cairo.so")
        for name, with_plugin in (("no plugin", False), ("the cairo plugin", True)):
            with self.subTest(name):
                lib_dir = tempfile.mkdtemp(prefix="libdecor-", dir=self.x.dir)
                shutil.copy2(library, os.path.join(lib_dir, "libdecor-0.so.0"))
                if with_plugin:
                    os.makedirs(os.path.join(lib_dir, "libdecor", "plugins-1"))
                    os.symlink(plugin, os.path.join(lib_dir, "libdecor", "plugins-1", "libdecor-cairo.so"))
                with self.start("[Name]", "[tamblo_recorder]", env={"LD_LIBRARY_PATH": lib_dir}) as run:
                    if with_plugin:
                        run.window()
                    else:
                        self.assertEqual(run.wait_exit(), 2)
                        self.assertIn(FAIL_TEXT, run.stderr())
                        self.assertEqual(self.x.log(run).toplevels, {})

    def test_confirmed_answer_reaches_the_program(self):
        with self.start("[Name]", "[tamblo_recorder]", "[P=N]") as run:
            run.answer("Zoe 42")
            self.assert_started_with(run, [b"Zoe 42"])

    def test_closing_the_window_starts_nothing(self):
        with self.start("[Name]", "[tamblo_recorder]") as run:
            # mutter's Alt+F4 is the compositor's close request, which reaches Tamblo through libdecor.
            run.answer("abc", confirm=["Alt_L+F4"])
            self.assertEqual(run.wait_exit(), 1)
            self.assertIsNone(run.record())

    def test_failure_box_shows_and_is_dismissed(self):
        with self.start("[Name]") as run:
            run.failure_box()
            self.assertEqual(self.x.windows(MAIN_TITLE), [], "the query window showed")
            self.assertEqual(run.dismiss_failure(), 2)
            self.assertIsNone(run.record())

    def test_failure_after_ok_replaces_the_query_window(self):
        with self.start("[Name]", "[/nonexistent/prog]") as run:
            run.answer("abc")
            run.failure_box()
            self.assertEqual(run.dismiss_failure(), 2)
            self.assertIsNone(run.record())


if __name__ == "__main__":
    unittest.main()
