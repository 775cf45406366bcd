#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# On an X display with a window manager, drives the example with real input:
# a right click pops the frameless panel up at the mouse; while its check box
# is ticked a click on the form is refused (the popup gets the activation
# back), once unticked the same click dismisses it. Then closes the example.
# Usage: popup-at-mouse.sh EXAMPLE [ARGS...], e.g. python3 main.py
set -euo pipefail
work=$(mktemp -d)

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
fail() { echo "popup-at-mouse: $*" >&2; exit 1; }

"$@" & pid=$!
spy=
trap 'kill $pid $spy 2>/dev/null || true; rm -rf "$work"' EXIT
window=$(timeout 20 xdotool search --sync --onlyvisible --name '^Popup at the mouse$' | head -n1) ||
    fail "the example showed no window"
form=$(hex "$window")
wait_until 10 test "$(active)" = "$form" || fail "the form never became active"
fx=$(field "$form" 'Absolute upper-left X') fy=$(field "$form" 'Absolute upper-left Y')

px=$((fx + 150)) py=$((fy + 120))
xdotool mousemove $px $py click 3
popup_at_mouse() {
    popup=$(active)
    [[ $popup != "$form" && $(field "$popup" 'Absolute upper-left X') == "$px"
       && $(field "$popup" 'Absolute upper-left Y') == "$py" ]]
}
wait_until 10 popup_at_mouse || fail "no popup at the mouse, $px,$py"
[[ $(field "$popup" Width)x$(field "$popup" Height) == 200x70 ]] || fail "the popup is not the panel's size"
# What the library's X11 backend gives the host: gone, it would be a utility
# window with a task-bar entry.
type=$(xprop -id "$popup" _NET_WM_WINDOW_TYPE) state=$(xprop -id "$popup" _NET_WM_STATE)
[[ $type == *_NET_WM_WINDOW_TYPE_DROPDOWN_MENU* ]] || fail "the popup is not typed as a drop-down menu: $type"
[[ $state == *_NET_WM_STATE_ABOVE* && $state == *_NET_WM_STATE_SKIP_TASKBAR* ]] ||
    fail "the popup is not above and off the task bar: $state"
# Without a border the corner has the colour of the panel's inside.
pixels=$(import -window root -crop 5x5+$px+$py +repage txt:- | awk 'NR > 1 {print $3}')
[[ $(head -n1 <<<"$pixels") == $(tail -n1 <<<"$pixels") ]] || fail "the popup has a border"

# "Keep open" sits at 8,8 in the panel.
xdotool mousemove $((px + 16)) $((py + 16)) click 1
# xprop lists the active window at the start, then every change.
xprop -root -spy _NET_ACTIVE_WINDOW >"$work/active" & spy=$!
wait_until 10 test -s "$work/active"
xdotool mousemove $((fx + 20)) $((fy + 250)) click 1
# The window manager may hand the activation to the form, or to nothing,
# and under load may have the component's request to take it back before it
# tells anyone of the form (openbox on sid): what counts is that the popup
# has it after the click, as it had before.
sleep 1
refused() { [[ $(tail -n1 "$work/active" | awk '{print $NF}') == "$popup" ]]; }
wait_until 10 refused ||
    fail "the ticked popup did not take the activation back (form $form, popup $popup, active in turn: $(awk '{print $NF}' "$work/active" | tr '\n' ' '))"
viewable() { [[ $(xwininfo -id "$popup" 2>/dev/null) == *IsViewable* ]]; } # not a pipe: see package.sh
viewable || fail "the ticked popup went away"

xdotool mousemove $((px + 16)) $((py + 16)) click 1
xdotool mousemove $((fx + 20)) $((fy + 250)) click 1
hidden() { ! viewable; }
wait_until 10 hidden || fail "the unticked popup stayed"

wmctrl -i -c "$form"
wait "$pid" || fail "the example exited with status $?"
