#!/usr/bin/python3
"""Starts a ScreenCast of mutter's monitor over the session bus, prints the PipeWire node that
carries its physical frames, and holds the cast until stdin closes (mutter ends a cast whose
client leaves the bus)."""
import sys

from gi.repository import Gio, GLib

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(path, interface, method, args, reply):
    return bus.call_sync("org.gnome.Mutter.ScreenCast", path,
                         "org.gnome.Mutter.ScreenCast" + interface, method, args,
                         GLib.VariantType(reply) if reply else None,
                         Gio.DBusCallFlags.NONE, 10000, None)


session = call("/org/gnome/Mutter/ScreenCast", "", "CreateSession",
               GLib.Variant("(a{sv})", ({},)), "(o)")[0]
stream = call(session, ".Session", "RecordMonitor", GLib.Variant("(sa{sv})", ("", {})), "(o)")[0]
bus.signal_subscribe(None, "org.gnome.Mutter.ScreenCast.Stream", "PipeWireStreamAdded", stream,
                     None, Gio.DBusSignalFlags.NONE,
                     lambda *signal: print(signal[5][0], flush=True))
call(session, ".Session", "Start", None, None)
loop = GLib.MainLoop()
GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, lambda *_: loop.quit())
loop.run()
