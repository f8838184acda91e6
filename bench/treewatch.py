"""Prints, for each application the accessibility registry embeds, how long after its exec that happened, in
milliseconds, one line each; stops after COUNT. From then on a screen reader finds the application and can read it.

mapwatch starts each candidate with its exec time in the environment as BENCH_T0, on CLOCK_MONOTONIC, the clock
of time.monotonic(). Needs a session bus with the accessibility bus up, and Debian's python3-gi: bench/a11y runs it
with /usr/bin/python3.
Usage: treewatch.py COUNT
"""

import sys
import time

from gi.repository import Gio, GLib

WAIT_MS = 5000


def call(connection, destination, path, interface, method, parameters, reply):
    return connection.call_sync(destination, path, interface, method, parameters, GLib.VariantType(reply),
                                Gio.DBusCallFlags.NONE, WAIT_MS, None).unpack()


def main():
    count = int(sys.argv[1])
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    address = call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, "(s)")[0]
    a11y = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    heard = []

    def embedded(_connection, _sender, _path, _interface, _signal, parameters):
        now = time.monotonic() * 1000.0
        minor, _index, _zero, ref, _properties = parameters.unpack()
        if minor != "add":
            return
        pid = call(a11y, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                   "GetConnectionUnixProcessID", GLib.Variant("(s)", (ref[0],)), "(u)")[0]
        with open(f"/proc/{pid}/environ", "rb") as environ:
            start = next(v for v in environ.read().split(b"\0") if v.startswith(b"BENCH_T0="))
        print(f"{now - float(start[len(b'BENCH_T0='):]):.3f}", flush=True)
        heard.append(now)

    a11y.signal_subscribe("org.a11y.atspi.Registry", "org.a11y.atspi.Event.Object", "ChildrenChanged",
                          "/org/a11y/atspi/accessible/root", None, Gio.DBusSignalFlags.NONE, embedded)
    a11y.flush_sync(None)
    print("ready", flush=True)
    context = GLib.MainContext.default()
    while len(heard) < count:
        context.iteration(True)


if __name__ == "__main__":
    main()
