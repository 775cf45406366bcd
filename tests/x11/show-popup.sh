#!/usr/bin/env bash
# On an X display: starts the demo, clicks "Показать меню" with real input,
# saves a screenshot of the popped-up panel and closes the demo.
# Usage: show-popup.sh DEMO-BINARY SCREENSHOT.png
set -euo pipefail
demo=$1 shot=$2

wait_for() { # wait_for SECONDS COMMAND...: until the command succeeds
    local end=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < end)) || return 1; sleep 0.05; done
}
field() { xwininfo -id "$1" | awk -v f="$2" -F: '$1 ~ f {gsub(/ /, "", $2); print $2}'; }

"$demo" & pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
form=$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)
wait_for 10 bash -c "xprop -root _NET_ACTIVE_WINDOW | grep -q $(printf '0x%x' "$form")"
fx=$(field "$form" 'Absolute upper-left X') fy=$(field "$form" 'Absolute upper-left Y')

# Button1 sits at 8,8 with a size of 113 x 25 in the form.
xdotool mousemove $((fx + 64)) $((fy + 20)) click 1
popup_active() {
    local active
    active=$(xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}')
    [[ $active != "$(printf '0x%x' "$form")" && $(field "$active" Width) == 361 ]]
}
wait_for 10 popup_active || { echo "show-popup: the popup did not appear" >&2; exit 1; }
sleep 0.3 # let the compositor draw the shadow
import -window root -crop $((361 + 60))x$((369 + 33 + 80))+$((fx - 30))+$((fy - 30)) +repage "$shot"

wmctrl -i -c "$form"
wait_for 10 bash -c "! kill -0 $pid 2>/dev/null"
trap - EXIT
