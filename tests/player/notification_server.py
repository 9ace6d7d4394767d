#!/usr/bin/python3
"""A desktop notification server for tests, on the session bus named by DBUS_SESSION_BUS_ADDRESS.

Usage: notification_server.py RECORD

Appends one JSON line to RECORD per Notify call (app name, icon, summary, body, actions, hints) after
a first line {"ready": true} once the service name is owned. A notification that offers the
"default" action is clicked at once: ActionInvoked(id, "default"), then NotificationClosed(id, 2).
"""
import json
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

IFACE = "org.freedesktop.Notifications"


class Server(dbus.service.Object):
    def __init__(self, bus, record):
        self.record = record
        self.next_id = 1
        super().__init__(bus, "/org/freedesktop/Notifications")

    def write(self, entry):
        with open(self.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry) + "\n")

    @dbus.service.method(IFACE, in_signature="", out_signature="as")
    def GetCapabilities(self):
        return ["actions", "body", "icon-static"]

    @dbus.service.method(IFACE, in_signature="", out_signature="ssss")
    def GetServerInformation(self):
        return ("vdd-test-server", "vdd", "1.0", "1.2")

    @dbus.service.method(IFACE, in_signature="susssasa{sv}i", out_signature="u")
    def Notify(self, app_name, replaces_id, app_icon, summary, body, actions, hints, timeout):
        nid = self.next_id
        self.next_id += 1
        self.write({"id": nid, "app_name": str(app_name), "app_icon": str(app_icon), "summary": str(summary),
                    "body": str(body), "actions": [str(a) for a in actions],
                    "hints": {str(k): str(v) if not isinstance(v, (dbus.Byte, int)) else int(v)
                              for k, v in hints.items()}})
        if "default" in [str(a) for a in actions][0::2]:
            def click():
                self.ActionInvoked(nid, "default")
                self.NotificationClosed(nid, 2)
                return False
            GLib.timeout_add(50, click)
        return nid

    @dbus.service.method(IFACE, in_signature="u", out_signature="")
    def CloseNotification(self, nid):
        self.NotificationClosed(nid, 3)

    @dbus.service.signal(IFACE, signature="us")
    def ActionInvoked(self, nid, action_key):
        pass

    @dbus.service.signal(IFACE, signature="uu")
    def NotificationClosed(self, nid, reason):
        pass


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    server = Server(bus, sys.argv[1])
    name = dbus.service.BusName(IFACE, bus, do_not_queue=True)
    server.write({"ready": True})
    GLib.MainLoop().run()
    del name


if __name__ == "__main__":
    main()
