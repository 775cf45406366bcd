#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Soak test on an X display with a window manager: drives the demo with a few
# hundred random real inputs (clicks inside and outside the popup, the button,
# Escape, Tab, another client, Alt+F4 on the popup), then checks that it is
# alive, that the popup still shows in full, and that memory did not grow.
# Usage: soak.sh DEMO-BINARY [ACTIONS] [SEED]
set -euo pipefail
demo=$1 actions=${2:-300} seed=${3:-$$}
RANDOM=$seed
# Unset under AddressSanitizer, whose quarantine keeps freed memory resident.
max_growth_kib=${SOAK_MAX_GROWTH_KIB-1024}
work=$(mktemp -d)

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$pid/status"; }
fail() { echo "soak (seed $seed): $*" >&2; exit 1; }

# The other application first: the window manager activates the newest window.
xmessage -geometry +20+20 "another application" & other_pid=$!
trap 'kill ${pid-} $other_pid 2>/dev/null || true; rm -rf "$work"' EXIT
other=$(hex "$(xdotool search --sync --onlyvisible --class xmessage | head -n1)")
"$demo" & pid=$!
form=$(hex "$(xdotool search --sync --onlyvisible --name '^Form1$' | head -n1)")
wait_until 10 test "$(active)" = "$form" || fail "the form never became active"
fx=$(field "$form" 'Absolute upper-left X') fy=$(field "$form" 'Absolute upper-left Y')
fw=$(field "$form" Width)
ox=$(field "$other" 'Absolute upper-left X') oy=$(field "$other" 'Absolute upper-left Y')
# The button is the form's top-left control; right of it the form is empty,
# and the popup, which drops from the button's bottom, does not cover it.
bx=$((fx + 20)) by=$((fy + 20)) ex=$((fx + fw - 10)) ey=$((fy + 15))

popup_active() { local a; a=$(active); [[ $a != 0x0 && $a != "$form" && $a != "$other" ]]; }
settled() { # the active window stays the same for a moment
    local a; a=$(active); sleep 0.05; [[ $(active) == "$a" ]]
}
show_popup() {
    popup_active || { xdotool mousemove $bx $by click 1; wait_until 10 popup_active; }
}
popup_shot() { # moves the pointer off the popup first: no hover highlight
    xdotool mousemove 1270 1010
    sleep 0.3
    import -window root -crop ${pw}x$ph+$px+$py +repage "$1"
}

show_popup || fail "the first click did not show the popup"
# Where the popup is, as laid out in the desktop's font.
popup=$(active)
px=$(field "$popup" 'Absolute upper-left X') py=$(field "$popup" 'Absolute upper-left Y')
pw=$(field "$popup" Width) ph=$(field "$popup" Height)
popup_shot "$work/first.png"
hide_popup() {
    xdotool mousemove $ex $ey click 1
    wait_until 10 test "$(active)" = "$form"
}
hide_popup || fail "a click into the form did not hide the popup"
# Warm up first: the first popups fill Qt's glyph and style caches.
for _ in $(seq 10); do show_popup && hide_popup || fail "show and hide failed"; done
rss_before=$(rss_kib)

for ((i = 0; i < actions; i++)); do
    case $((RANDOM % 9)) in
        0) xdotool mousemove $bx $by click 1 ;;                              # the button
        1) xdotool mousemove $ex $ey click 1 ;;                              # the form beside it
        2) xdotool mousemove $((px + pw - 45)) $((py + 92)) click 1 ;;       # Button2, right of the third row
        3) xdotool mousemove $((px + 20 + RANDOM % (pw - 60))) $((py + 12 + RANDOM % 25)) click 1 ;; # the label
        4) xdotool mousemove $((px + 60)) $((py + ph - 20)) click 1 ;;       # empty panel, below the tabs
        5) xdotool key Escape ;;
        6) xdotool key Tab ;;
        7) xdotool mousemove $((ox + 10)) $((oy + 10)) click 1 ;;            # the other client
        8) settled && popup_active && xdotool key alt+F4 ;;
    esac
    settled || true
    kill -0 $pid 2>/dev/null || fail "the demo died after $i actions"
done

hide_popup || fail "a click into the form no longer hides the popup"
show_popup || fail "the button no longer shows the popup"
popup_shot "$work/last.png"
# Small differences are state the random input left behind (focus, ticks);
# a missing control differs by thousands of pixels.
diff=$(compare -metric AE "$work/first.png" "$work/last.png" null: 2>&1 || true)
diff=${diff%% *} # ImageMagick 7.1.2 goes on with the fraction: "15 (0.9375)"
((diff <= 1000)) || { cp "$work/last.png" soak-last.png; cp "$work/first.png" soak-first.png; fail "the popup looks different: $diff pixels"; }
hide_popup || fail "the last popup did not hide"
rss_after=$(rss_kib)
growth=$((rss_after - rss_before))
echo "soak: $actions actions, $diff pixels changed, RSS $rss_before -> $rss_after KiB (growth $growth KiB)"
[[ -z $max_growth_kib ]] || ((growth <= max_growth_kib)) || fail "resident memory grew by $growth KiB"
