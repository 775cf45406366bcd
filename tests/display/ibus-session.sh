#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Runs a command with the IBus input method on a D-Bus session of its own,
# pinyin (libpinyin) as its engine and Qt's IBus input context, on the display
# the command runs on (X11 or Wayland). Exit status 77: IBus is missing.
# Usage: ibus-session.sh COMMAND [ARGS...]
set -euo pipefail
command -v ibus-daemon >/dev/null && [[ -x /usr/libexec/ibus-engine-libpinyin ]] ||
    { echo "ibus-session: ibus and ibus-libpinyin are not installed" >&2; exit 77; }
source "$(dirname "${BASH_SOURCE[0]}")/../support/shell.sh"
private_bus "${BASH_SOURCE[0]}" "$@"
# Settings in memory, not in the user's dconf; the candidate window on X11.
panel=disable
[[ -n ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]] && panel=/usr/libexec/ibus-ui-gtk3
ibus-daemon --daemonize --replace --config=/usr/libexec/ibus-memconf --panel="$panel" >/dev/null 2>&1
# Whether a name has its owner on this session's IBus bus.
owned() {
    dbus-send --address="$(ibus address)" --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:"$1" 2>/dev/null | grep -q 'boolean true'
}
engine() { ibus engine 2>/dev/null; }
wait_until 10 owned org.freedesktop.IBus || { echo "ibus-session: ibus-daemon did not start" >&2; exit 1; }
if [[ $panel != disable ]]; then
    # The candidate window's program, slow to start on a loaded machine.
    wait_until 10 owned org.freedesktop.IBus.Panel || { echo "ibus-session: the IBus panel did not start" >&2; exit 1; }
    # Once up, the panel selects an engine of its own. A selection made while
    # that one is pending cancels it, and the panel then crashes at its first
    # candidates (IBus 1.5.27): ours comes after it.
    wait_until 10 engine >/dev/null || { echo "ibus-session: the IBus panel selected no engine" >&2; exit 1; }
fi
# Once: its status is a failure even when it switched, from setxkbmap, which
# it runs with no layout for an engine of the default layout.
ibus engine libpinyin >/dev/null 2>&1 || true
wait_until 10 eval '[[ $(engine) == libpinyin ]]' || { echo "ibus-session: the pinyin engine did not start" >&2; exit 1; }
status=0
QT_IM_MODULE=ibus "$@" || status=$?
ibus exit >/dev/null 2>&1 || true
exit "$status"
