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
if [[ ${1-} != --inside ]]; then
    exec dbus-run-session -- "${BASH_SOURCE[0]}" --inside "$@"
fi
shift
# Settings in memory, not in the user's dconf; the candidate window on X11.
panel=disable
[[ -n ${DISPLAY-} && -z ${WAYLAND_DISPLAY-} ]] && panel=/usr/libexec/ibus-ui-gtk3
ibus-daemon --daemonize --replace --config=/usr/libexec/ibus-memconf --panel="$panel" >/dev/null 2>&1
for _ in $(seq 100); do
    ibus engine libpinyin 2>/dev/null && [[ $(ibus engine 2>/dev/null) == libpinyin ]] && break
    sleep 0.1
done
[[ $(ibus engine) == libpinyin ]] || { echo "ibus-session: the pinyin engine did not start" >&2; exit 1; }
# The candidate window's program, slow to start on a loaded machine.
if [[ $panel != disable ]]; then
    for _ in $(seq 100); do pgrep -x ibus-ui-gtk3 >/dev/null && break; sleep 0.1; done
fi
status=0
QT_IM_MODULE=ibus "$@" || status=$?
ibus exit >/dev/null 2>&1 || true
exit "$status"
