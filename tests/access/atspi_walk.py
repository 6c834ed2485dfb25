#!/usr/bin/python3
"""Walks Bunzora's main window over the real AT-SPI bus, as a screen reader
does, and checks what it would read: every field and the explanation box by
its label's name and labelled by its panel, the separator button with its
key binding, the insertion buttons with their hints; then presses 作成 and
listens, as a screen reader listens, for the notification that tells of it.

    atspi_walk.py BUNZORA_EXECUTABLE

Run under on-a11y-bus.sh. Talks D-Bus through Gio, so it needs python3-gi
only (pyatspi wraps the same calls). Prints the transcript it read; exits 77
when Gio or the accessibility bus is missing.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

try:
    import gi
    gi.require_version("Gio", "2.0")
    from gi.repository import Gio, GLib
except (ImportError, ValueError) as e:
    print(f"python3-gi is missing: {e}", file=sys.stderr)
    sys.exit(77)

ACCESSIBLE = "org.a11y.atspi.Accessible"
RELATION_LABELLED_BY = 2


def a11y_bus():
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    reply = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 5000, None)
    address = reply.unpack()[0]
    flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
             Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
    return Gio.DBusConnection.new_for_address_sync(address, flags, None, None)


class Node:
    def __init__(self, bus, name, path):
        self.bus, self.name, self.path = bus, name, path

    def call(self, interface, method, args=None, reply=None):
        r = self.bus.call_sync(self.name, self.path, interface, method, args,
                               GLib.VariantType(reply) if reply else None,
                               Gio.DBusCallFlags.NONE, 5000, None)
        return r.unpack() if r else None

    def prop(self, name):
        return self.call("org.freedesktop.DBus.Properties", "Get",
                         GLib.Variant("(ss)", (ACCESSIBLE, name)), "(v)")[0]

    def children(self):
        return [Node(self.bus, n, p) for n, p in self.call(ACCESSIBLE, "GetChildren", None, "(a(so))")[0]]

    def role(self):
        return self.call(ACCESSIBLE, "GetRoleName", None, "(s)")[0]

    def labelled_by(self):
        out = []
        for kind, targets in self.call(ACCESSIBLE, "GetRelationSet", None, "(a(ua(so)))")[0]:
            if kind == RELATION_LABELLED_BY:
                out += [Node(self.bus, n, p) for n, p in targets]
        return out

    def key_binding(self):
        return self.call("org.a11y.atspi.Action", "GetKeyBinding", GLib.Variant("(i)", (0,)), "(s)")[0]


def listen_for_showing(bus):
    """Asks the registry for the "showing" changes, as a screen reader does
    (an application sends only the events someone listens for), and returns
    the list the changes that arrive are added to, as (sender, path) pairs."""
    registry = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry")
    registry.call("org.a11y.atspi.Registry", "RegisterEvent",
                  GLib.Variant("(sass)", ("Object:StateChanged:Showing", [], "")))
    shown = []

    def changed(_bus, sender, path, _interface, _signal, args):
        if args[0] == "showing" and args[1] == 1:
            shown.append((sender, path))

    bus.signal_subscribe(None, "org.a11y.atspi.Event.Object", "StateChanged", None, None,
                         Gio.DBusSignalFlags.NONE, changed)
    return shown


def wait_for(condition, seconds):
    context = GLib.MainContext.default()
    deadline = time.monotonic() + seconds
    while not condition() and time.monotonic() < deadline:
        while context.iteration(False):
            pass
        time.sleep(0.05)
    return condition()


def walk(node, depth=0, out=None):
    out = [] if out is None else out
    out.append((depth, node))
    for child in node.children():
        walk(child, depth + 1, out)
    return out


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        bus = a11y_bus()
    except GLib.Error as e:
        print(f"the accessibility bus cannot be reached: {e.message}", file=sys.stderr)
        return 77

    shown = listen_for_showing(bus)

    # A copy of the program in a folder of its own: its settings file and
    # drafts land there, not beside the build.
    work = tempfile.mkdtemp()
    program = os.path.join(work, "bunzora")
    shutil.copy(sys.argv[1], program)
    child = subprocess.Popen([program], env=dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1"))
    try:
        registry = Node(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
        app = None
        deadline = time.monotonic() + 20
        while app is None and time.monotonic() < deadline:
            for a in registry.children():
                try:
                    if a.prop("Name") == "Bunzora" and a.children():
                        app = a
                except GLib.Error:
                    pass
            if app is None:
                time.sleep(0.2)
        if app is None:
            print("Bunzora never appeared on the accessibility bus", file=sys.stderr)
            return 1

        failures = []
        texts = {}
        buttons = {}
        for depth, node in walk(app):
            role, name = node.role(), node.prop("Name")
            description = node.prop("Description")
            print("  " * depth + f"{role}: {name!r}" + (f" ({description})" if description else ""))
            if role == "text":
                texts[name] = node
            if role == "push button":
                buttons[name] = node

        expected = ["ソフト名", "バージョン", "著作権者", "用途", "動作環境", "最終更新日", "解凍方法", "種別",
                    "開発環境", "その他説明"]
        for name in expected:
            node = texts.get(name)
            if node is None:
                failures.append(f"no text box named {name}")
                continue
            labels = [label.prop("Name") for label in node.labelled_by()]
            if name not in labels:
                failures.append(f"{name}: labelled by {labels}, not by its panel")
        separator = buttons.get("仕切線挿入")
        if separator is None:
            failures.append("no separator button")
        elif "L" not in separator.key_binding():
            failures.append(f"separator key binding {separator.key_binding()!r}")
        for name in ["■", "●", "※", "日付", "Ver"]:
            if name in buttons and not buttons[name].prop("Description").endswith("を挿入します"):
                failures.append(f"button {name} has no hint as its description")

        # 作成 pressed through its action, as a screen reader's user may:
        # a notification that says the readme was made shows.
        create = buttons.get("作成")
        if create is None:
            failures.append("no 作成 button")
        else:
            create.call("org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)), "(b)")

            def notified():
                for sender, path in shown:
                    try:
                        node = Node(bus, sender, path)
                        if node.role() == "notification":
                            return node.prop("Name")
                    except GLib.Error:
                        pass
                return None

            if wait_for(notified, 10):
                print(f"after 作成: notification: {notified()!r}")
                if not notified().startswith("説明書を作成しました"):
                    failures.append(f"after 作成 the notification says {notified()!r}")
            else:
                failures.append("after 作成 no notification showed")
        for f in failures:
            print("FAIL: " + f, file=sys.stderr)
        return 1 if failures else 0
    finally:
        child.send_signal(signal.SIGTERM)
        try:
            child.wait(10)
        except subprocess.TimeoutExpired:
            child.kill()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
