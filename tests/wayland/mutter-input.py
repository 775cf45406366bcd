#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Real input and screenshots for a headless Mutter (scripts/waysession
# --compositor mutter). Mutter has no virtual-input Wayland protocol: this
# holds a remote-desktop session of its org.gnome.Mutter.RemoteDesktop API,
# with a linked screen-cast stream of the monitor (the pointer's absolute
# moves refer to it, and its frames are the screenshots), and offers it on
# the session bus as org.vex.TestInput, for gdbus calls that return once
# Mutter has the event. Mutter only lets the session's creator use it.
# It owns that name once the seat has a keyboard and a first frame came.
import ctypes
import sys

import gi

gi.require_version('Gst', '1.0')
from gi.repository import Gio, GLib, Gst  # noqa: E402

MUTTER = 'org.gnome.Mutter.'
INTERFACE = '''<node><interface name="org.vex.TestInput">
  <method name="Move"><arg type="i" name="x"/><arg type="i" name="y"/></method>
  <method name="Button"><arg type="i" name="button"/><arg type="b" name="pressed"/></method>
  <method name="Touch"><arg type="i" name="x"/><arg type="i" name="y"/><arg type="b" name="down"/></method>
  <method name="Key"><arg type="s" name="name"/><arg type="b" name="pressed"/></method>
  <method name="Type"><arg type="s" name="text"/></method>
  <method name="Screenshot"><arg type="s" name="ppm_file"/></method>
</interface></node>'''
BUTTONS = {1: 0x110, 2: 0x112, 3: 0x111}  # evdev BTN_LEFT, BTN_MIDDLE, BTN_RIGHT
xkb = ctypes.CDLL('libxkbcommon.so.0')
xkb.xkb_keysym_from_name.restype = ctypes.c_uint32
xkb.xkb_utf32_to_keysym.restype = ctypes.c_uint32

bus = Gio.bus_get_sync(Gio.BusType.SESSION)


def call(service, path, interface, method, args=None, reply=None):
    return bus.call_sync(MUTTER + service, path, MUTTER + interface, method, args,
                         GLib.VariantType(reply) if reply else None, Gio.DBusCallFlags.NONE, -1, None)


def fail(why):
    print('mutter-input:', why, file=sys.stderr)
    sys.exit(1)


try:
    remote = call('RemoteDesktop', '/org/gnome/Mutter/RemoteDesktop', 'RemoteDesktop', 'CreateSession', None, '(o)')[0]
    session_id = bus.call_sync(MUTTER + 'RemoteDesktop', remote, 'org.freedesktop.DBus.Properties', 'Get',
                               GLib.Variant('(ss)', (MUTTER + 'RemoteDesktop.Session', 'SessionId')),
                               GLib.VariantType('(v)'), Gio.DBusCallFlags.NONE, -1, None)[0]
    cast = call('ScreenCast', '/org/gnome/Mutter/ScreenCast', 'ScreenCast', 'CreateSession',
                GLib.Variant('(a{sv})', ({'remote-desktop-session-id': GLib.Variant('s', session_id)},)), '(o)')[0]
    # The primary monitor, without the cursor: screenshots show windows only.
    stream = call('ScreenCast', cast, 'ScreenCast.Session', 'RecordMonitor',
                  GLib.Variant('(sa{sv})', ('', {'cursor-mode': GLib.Variant('u', 0)})), '(o)')[0]
except GLib.Error as e:
    fail(e.message)

loop = GLib.MainLoop()
Gst.init(None)
sink = None


def stream_added(_connection, _sender, _path, _interface, _signal, args):
    global sink
    pipeline = Gst.parse_launch('pipewiresrc path=%d always-copy=true ! videoconvert ! video/x-raw,format=RGB '
                                '! fakesink name=sink enable-last-sample=true sync=false' % args[0])
    sink = pipeline.get_by_name('sink')
    pipeline.set_state(Gst.State.PLAYING)
    GLib.timeout_add(20, first_frame)


def first_frame():
    if not sink.props.last_sample:
        return True
    # Mutter 48 loses the session's first pointer move: made here, before the clients come.
    notify('NotifyPointerMotionAbsolute', '(sdd)', stream, 0.0, 0.0)
    # The seat gets its touch with the first touch, which it loses.
    notify('NotifyTouchDown', '(sudd)', stream, 0, 0.0, 0.0)
    notify('NotifyTouchUp', '(u)', 0)
    Gio.bus_own_name_on_connection(bus, 'org.vex.TestInput', Gio.BusNameOwnerFlags.NONE, None, None)
    return False


bus.signal_subscribe(MUTTER + 'ScreenCast', MUTTER + 'ScreenCast.Stream', 'PipeWireStreamAdded', stream,
                     None, Gio.DBusSignalFlags.NONE, stream_added)


def notify(method, signature, *args):
    call('RemoteDesktop', remote, 'RemoteDesktop.Session', method, GLib.Variant(signature, args))


def keysym(sym, pressed):
    notify('NotifyKeyboardKeysym', '(ub)', sym, pressed)


def screenshot(path):
    sample = sink.props.last_sample
    caps = sample.get_caps().get_structure(0)
    width, height = caps.get_value('width'), caps.get_value('height')
    ok, data = sample.get_buffer().map(Gst.MapFlags.READ)
    stride = len(data.data) // height
    rows = data.data if stride == width * 3 else b''.join(
        data.data[row * stride:row * stride + width * 3] for row in range(height))
    with open(path, 'wb') as out:
        out.write(b'P6\n%d %d\n255\n' % (width, height))
        out.write(rows)
    sample.get_buffer().unmap(data)


def method_call(_connection, _sender, _path, _interface, method, args, invocation):
    try:
        if method == 'Move':
            notify('NotifyPointerMotionAbsolute', '(sdd)', stream, float(args[0]), float(args[1]))
        elif method == 'Button':
            notify('NotifyPointerButton', '(ib)', BUTTONS[args[0]], args[1])
        elif method == 'Touch' and args[2]:
            notify('NotifyTouchDown', '(sudd)', stream, 0, float(args[0]), float(args[1]))
        elif method == 'Touch':
            notify('NotifyTouchUp', '(u)', 0)
        elif method == 'Key':
            sym = xkb.xkb_keysym_from_name(args[0].encode(), 0)
            if not sym:
                raise ValueError('no keysym ' + args[0])
            keysym(sym, args[1])
        elif method == 'Type':
            for c in args[0]:
                keysym(xkb.xkb_utf32_to_keysym(ord(c)), True)
                keysym(xkb.xkb_utf32_to_keysym(ord(c)), False)
        elif method == 'Screenshot':
            screenshot(args[0])
        invocation.return_value(None)
    except (GLib.Error, ValueError, KeyError, OSError) as e:
        invocation.return_dbus_error('org.vex.TestInput.Failed', str(e))


bus.register_object('/org/vex/TestInput', Gio.DBusNodeInfo.new_for_xml(INTERFACE).interfaces[0], method_call)
# Mutter ends the session when we go away.
call('RemoteDesktop', remote, 'RemoteDesktop.Session', 'Start')
# The seat gets its keyboard with the first key: before the clients connect.
keysym(0xffe1, True)  # Shift_L
keysym(0xffe1, False)
loop.run()
