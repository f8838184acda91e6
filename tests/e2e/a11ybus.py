"""The session and accessibility buses the screen-reader tests run Tamblo against: a private dbus-daemon, the real
accessibility bus launcher, and stand-ins for the launcher and the registry that answer as a test tells them to,
the way any process of the user could.

Runs under Debian's /usr/bin/python3, which has GLib's introspection for Gio.
"""

import os
import select
import shutil
import socket
import subprocess
import tempfile
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

from xharness import WAIT, die_with_parent, end_process, wait_for  # noqa: E402

LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
PLUGIN = "libtamblo-a11y.so"
LIBDBUS = "libdbus-1.so"
DESKTOP = "/org/a11y/atspi/accessible/root"  # the registry's desktop object, which Embed answers with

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



def plugin_loaded(pid):
    """True when the process has the screen-reader plugin, and libdbus with it, mapped."""
    libraries = mapped_libraries(pid)
    return PLUGIN in libraries and any(lib.startswith(LIBDBUS) for lib in libraries)


class Method:
    """One method of a stand-in: its argument and reply signatures, and what it answers: a function of the
    arguments returning the reply's value, or None to never answer. A deferred method's function gets a last
    argument, reply(value), and answers through it when it likes: at once, later or never."""

    def __init__(self, args, reply, answer, deferred=False):
        self.args, self.reply, self.answer, self.deferred = args, reply, answer, deferred

    def xml(self, member):
        ins = "".join("<arg direction='in' type='%s'/>" % t for t in _split(self.args))
        outs = "".join("<arg direction='out' type='%s'/>" % t for t in _split(self.reply))
        return "<method name='%s'>%s%s</method>" % (member, ins, outs)


def _split(signature):
    """The complete types a signature is made of: "s(so)" gives "s" and "(so)"."""
    types, depth, start = [], 0, 0
    for i, ch in enumerate(signature):
        depth += ch in "({"
        depth -= ch in ")}"
        if depth == 0 and ch != "a":
            types.append(signature[start:i + 1])
            start = i + 1
    return types


class StandIn:
    """Objects served on a bus under a well-known name by this process, answering as the test says, the way any
    process of the user could: objects maps a path to {interface: {member: Method}}. The calls received are kept as
    (member, arguments)."""

    def __init__(self, connection, name, objects):
        self.calls = []
        self.unanswered = []
        self.connection = connection
        self.ids = []
        for path, interfaces in objects.items():
            for interface, methods in interfaces.items():
                xml = "<node><interface name='%s'>%s</interface></node>" % (
                    interface, "".join(method.xml(member) for member, method in methods.items()))
                info = Gio.DBusNodeInfo.new_for_xml(xml).interfaces[0]
                self.ids.append(connection.register_object(path, info, self._handler(methods), None, None))
        connection.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                             GLib.Variant("(su)", (name, 4)), GLib.VariantType("(u)"), Gio.DBusCallFlags.NONE,
                             int(WAIT * 1000), None)

    def _handler(self, methods):
        def handle(_connection, _sender, _path, _interface, member, parameters, invocation):
            args = parameters.unpack()
            self.calls.append((member, args))
            method = methods[member]
            if method.deferred:
                method.answer(*args, lambda value: invocation.return_value(
                    GLib.Variant("(%s)" % method.reply, (value,))))
                return
            value = method.answer(*args)
            if value is None:
                self.unanswered.append(invocation)  # kept, so the call is never answered
            else:
                invocation.return_value(GLib.Variant("(%s)" % methods[member].reply, (value,)))

        return handle

    def wait_call(self, member):
        """The arguments of the first call of member, once it has come."""
        def probe():
            pump()
            return next(([args] for name, args in self.calls if name == member), None)

        return wait_for(f"a call of {member}", probe)[0]

    def close(self):
        for registration in self.ids:
            self.connection.unregister_object(registration)


def stand_in_launcher(bus, address, **statuses):
    """Answers on bus as the accessibility bus's launcher: the statuses (IsEnabled true unless told otherwise), and
    address as the accessibility bus's."""
    statuses.setdefault("IsEnabled", True)
    return StandIn(bus.connection, "org.a11y.Bus", {"/org/a11y/bus": {
        "org.freedesktop.DBus.Properties": {
            "Get": Method("ss", "v", lambda _interface, name: GLib.Variant("b", statuses.get(name, False)))},
        "org.a11y.Bus": {"GetAddress": Method("", "s", lambda: address)},
    }})


def stand_in_registry(bus, embed_reply, embed_answer, notify_answer):
    """Answers on bus (an accessibility bus) as AT-SPI's registry: Embed with embed_answer() of the signature
    embed_reply, and NotifyListenersSync, the key events, with notify_answer() (None: never)."""
    return StandIn(bus.connection, "org.a11y.atspi.Registry", {
        "/org/a11y/atspi/accessible/root": {
            "org.a11y.atspi.Socket": {"Embed": Method("(so)", embed_reply, lambda _ref: embed_answer())}},
        "/org/a11y/atspi/registry/deviceeventcontroller": {
            "org.a11y.atspi.DeviceEventController": {
                "NotifyListenersSync": Method("(uinnisb)", "b", lambda _event: notify_answer())}},
    })


def stand_in_key_registry(bus, on_key):
    """Answers on bus as AT-SPI's registry that embeds Tamblo and hands each key event to on_key(event, reply): the
    event as NotifyListenersSync reads it, (type, keysym, code, modifiers, time, text, is text) with type 0 a press
    and 1 a release, and reply(consumed), which answers it when on_key or a later() call decides."""
    return StandIn(bus.connection, "org.a11y.atspi.Registry", {
        "/org/a11y/atspi/accessible/root": {
            "org.a11y.atspi.Socket": {
                "Embed": Method("(so)", "(so)", lambda _ref: (bus.connection.get_unique_name(), DESKTOP))}},
        "/org/a11y/atspi/registry/deviceeventcontroller": {
            "org.a11y.atspi.DeviceEventController": {
                "NotifyListenersSync": Method("(uinnisb)", "b", on_key, deferred=True)}},
    })


def caret_moves(bus):
    """The caret offsets of the answer box's TextCaretMoved events that Tamblo sends on bus (an accessibility bus),
    a list that grows as they come (pump): an offset shows that Tamblo has handled the keys that moved it there."""
    moves = []
    bus.connection.signal_subscribe(None, "org.a11y.atspi.Event.Object", "TextCaretMoved", None, None,
                                    Gio.DBusSignalFlags.NONE, lambda *signal: moves.append(signal[5].unpack()[1]))
    return moves


def later(seconds, function):
    """Calls function() after seconds, from this process's GLib loop, which pump() turns."""
    def once():
        function()
        return GLib.SOURCE_REMOVE

    GLib.timeout_add(int(seconds * 1000), once)


def settle(seconds):
    """Lets seconds pass while the stand-ins answer: time enough for something that should not happen to show."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        time.sleep(0.01)


def full_socket(path):
    """A Unix socket that listens but never accepts, its queue filled up, so a blocking connect to it never
    returns."""
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(path)
    server.listen(0)
    clients = []
    while True:
        client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        client.setblocking(False)
        try:
            client.connect(path)
        except BlockingIOError:
            client.close()
            break
        clients.append(client)
    return server, clients
