#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
"""What an AT-SPI client sees of an application.

  atspi.py watch APP   one line per focus or window event of APP, flushed at once:
                         <event> d1=<detail1> <role> '<name>' [<states>] parent=<role> '<name>' [<states>]
                       printing READY first, once listening; runs until SIGTERM.
  atspi.py tree APP    APP's accessible tree, two spaces of indent a level:
                         <role> '<name>' [<states>] (<x>,<y> <width>x<height>)   (screen pixels)
Roles are AT-SPI's role names with '_' for ' ' (a push button is push_button,
as AT-SPI named it before 2.56); states are the few below.
"""
import signal
import sys

import gi
gi.require_version('Atspi', '2.0')
from gi.repository import Atspi, GLib  # noqa: E402

EVENTS = ['focus:', 'object:state-changed:focused', 'object:state-changed:showing',
          'window:activate', 'window:deactivate']
# AT-SPI 2.56 renamed the role of a push button "button".
ROLES = {Atspi.Role.PUSH_BUTTON: 'push_button'}
STATES = [(Atspi.StateType.SHOWING, 'showing'), (Atspi.StateType.FOCUSED, 'focused'),
          (Atspi.StateType.ACTIVE, 'active'), (Atspi.StateType.FOCUSABLE, 'focusable')]


def describe(obj):
    # The object may be gone by the time we ask: say so rather than fail.
    try:
        role = ROLES.get(obj.get_role()) or obj.get_role_name().replace(' ', '_')
        name = obj.get_name().replace('\n', '\\n')  # one line per object
        states = obj.get_state_set()
    except (GLib.Error, AttributeError) as e:
        return '<gone: %s>' % getattr(e, 'message', e)
    return "%s '%s' [%s]" % (role, name, ','.join(n for s, n in STATES if states.contains(s)))


def app_name(obj):
    try:
        return obj.get_application().get_name()
    except (GLib.Error, AttributeError):
        return None


def watch(app):
    def on_event(ev):
        if app_name(ev.source) != app:
            return
        try:
            parent = describe(ev.source.get_parent())
        except GLib.Error:
            parent = '?'
        print('%s d1=%d %s parent=%s' % (ev.type, ev.detail1, describe(ev.source), parent), flush=True)

    listener = Atspi.EventListener.new(on_event)
    for e in EVENTS:
        listener.register(e)
    loop = GLib.MainLoop()
    for sig in (signal.SIGTERM, signal.SIGINT):
        GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, sig, loop.quit)
    print('READY', flush=True)
    loop.run()


def tree(app):
    desktop = Atspi.get_desktop(0)
    apps = [a for a in (desktop.get_child_at_index(i) for i in range(desktop.get_child_count()))
            if a is not None and a.get_name() == app]
    if not apps:
        sys.exit('atspi.py: no application %r' % app)

    def walk(obj, depth):
        e = obj.get_extents(Atspi.CoordType.SCREEN)
        print('%s%s (%d,%d %dx%d)' % ('  ' * depth, describe(obj), e.x, e.y, e.width, e.height))
        for i in range(obj.get_child_count()):
            child = obj.get_child_at_index(i)
            if child is not None:
                walk(child, depth + 1)
    walk(apps[0], 0)


if __name__ == '__main__':
    if len(sys.argv) == 3 and sys.argv[1] in ('watch', 'tree'):
        {'watch': watch, 'tree': tree}[sys.argv[1]](sys.argv[2])
    else:
        sys.exit(__doc__)
