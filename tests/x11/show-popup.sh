#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# On an X display: starts the demo, clicks "Показать меню" with real input,
# saves a screenshot of the popped-up panel and closes the demo.
# Usage: show-popup.sh DEMO-BINARY SCREENSHOT.png
set -euo pipefail
demo=$1 shot=$2

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

"$demo" & pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
form=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
wait_until 10 bash -c "xprop -root _NET_ACTIVE_WINDOW | grep -q $(printf '0x%x' "$form")"
fx=$(field "$form" 'Absolute upper-left X') fy=$(field "$form" 'Absolute upper-left Y')

# Button1 is the form's top-left control, at least 20 x 20 at the layout's margin.
xdotool mousemove $((fx + 20)) $((fy + 20)) click 1
popup=
popup_active() {
    popup=$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')
    [[ $popup != 0x0 && $popup != "$(printf '0x%x' "$form")" ]]
}
wait_until 10 popup_active || { echo "show-popup: the popup did not appear" >&2; exit 1; }
sleep 0.3 # let the compositor draw the shadow
px=$(field "$popup" 'Absolute upper-left X') py=$(field "$popup" 'Absolute upper-left Y')
pw=$(field "$popup" Width) ph=$(field "$popup" Height)
import -window root -crop $((px - fx + pw + 60))x$((py - fy + ph + 50))+$((fx - 30))+$((fy - 30)) +repage "$shot"

wmctrl -i -c "$form"
wait_until 10 bash -c "! kill -0 $pid 2>/dev/null"
trap - EXIT
