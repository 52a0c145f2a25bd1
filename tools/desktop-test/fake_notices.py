"""A fake desktop notification service (org.freedesktop.Notifications) on the session bus of
DBUS_SESSION_BUS_ADDRESS, for the desktop checks. Each Notify call is written to LOG as one JSON
line {id, app, summary, body, actions}. A call of its own test method Invoke(id, action) emits
ActionInvoked from the service's connection, as a notification server does when its button is
clicked. Prints "ready" once it owns the name; stops when its standard input closes.
Needs the system's Python with PyGObject:

  /usr/bin/python3 fake_notices.py LOG
"""
import json
import sys

from gi.repository import Gio, GLib

XML = """
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/>
      <arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
      <arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="test.FakeNotices">
    <method name="Invoke"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>
"""
PATH = "/org/freedesktop/Notifications"
NAME = "org.freedesktop.Notifications"


def main():
    log = sys.argv[1]
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    node = Gio.DBusNodeInfo.new_for_xml(XML)
    count = [0]

    def on_call(connection, sender, path, interface, method, params, invocation):
        if method == "GetCapabilities":
            invocation.return_value(GLib.Variant("(as)", (["actions", "body", "body-markup"],)))
        elif method == "Notify":
            app, _, _, summary, body, actions, _, _ = params.unpack()
            count[0] += 1
            with open(log, "a", encoding="utf-8") as f:
                record = {"id": count[0], "app": app, "summary": summary, "body": body}
                record["actions"] = actions
                f.write(json.dumps(record, ensure_ascii=False) + "\n")
            invocation.return_value(GLib.Variant("(u)", (count[0],)))
        elif method == "GetServerInformation":
            invocation.return_value(GLib.Variant("(ssss)", ("fake", "test", "0", "1.2")))
        elif method == "Invoke":
            notice, action = params.unpack()
            connection.emit_signal(
                None, PATH, NAME, "ActionInvoked", GLib.Variant("(us)", (notice, action))
            )
            invocation.return_value(None)
        else:
            invocation.return_value(None)

    for interface in node.interfaces:
        bus.register_object(PATH, interface, on_call, None, None)

    def acquired(*_):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, NAME, Gio.BusNameOwnerFlags.NONE, acquired, None)
    stdin = GLib.IOChannel.unix_new(sys.stdin.fileno())
    GLib.io_add_watch(
        stdin,
        GLib.PRIORITY_DEFAULT,
        GLib.IOCondition.IN | GLib.IOCondition.HUP,
        lambda *_: loop.quit() if not sys.stdin.readline() else True,
    )
    loop.run()


if __name__ == "__main__":
    main()
