#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The demo as a screen reader user meets it: pops the panel up with a real
# click on "Показать меню", dismisses it with a click on the form beside the
# button, and lets check.py judge what AT-SPI clients and Orca saw.
# Usage: scripts/xsession scripts/a11ysession --orca OUTDIR/orca.log \
#            tests/a11y/run-demo.sh DEMO-BINARY OUTDIR
# Leaves in OUTDIR: events.log (atspi.py watch), marks (the line counts of
# events.log and orca.log as each phase began), tree-form.txt and
# tree-popup.txt (atspi.py tree), demo.err. Exit status 77: skipped.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
demo=$1 out=$2
app=$(basename "$demo")
orcalog=${A11Y_ORCA_LOG:?run it in scripts/a11ysession --orca LOG}
/usr/bin/python3 -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null ||
    { echo "SKIP: needs the Debian packages python3-gi gir1.2-atspi-2.0"; exit 77; }
mkdir -p "$out"
rm -f "$out"/{events.log,marks,tree-form.txt,tree-popup.txt,demo.err}

source "$(dirname "${BASH_SOURCE[0]}")/../support/shell.sh"
lines() { wc -l <"$1"; }
# Until neither log has grown for half a second: the events are delivered and
# Orca is done with them.
settle() {
    local before now end=$((SECONDS + 5))
    now="$(lines "$out/events.log") $(lines "$orcalog")"
    until [[ $now == "${before-}" ]] || ((SECONDS >= end)); do
        before=$now; sleep 0.5; now="$(lines "$out/events.log") $(lines "$orcalog")"
    done
}
mark() { echo "$1 $(lines "$out/events.log") $(lines "$orcalog")" >>"$out/marks"; }
gone() { ! kill -0 "$1" 2>/dev/null; }
windows() { (($(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l) $1)); }
fail() { echo "run-demo: $*" >&2; exit 1; }
# Orca, taking a mouse press, silently adopts the window under the pointer as
# the active one: had it taken the press only once the popup was up, it would
# not announce the popup. So a click released only once Orca has the press
# (the end of its handling is logged one way up to Orca 48, another in 51).
presses() {
    grep -cE '^\^{5} (PROCESS OBJECT EVENT mouse:button:1p|FINISHED .*OBJECT EVENT MOUSE:BUTTON:1P) ' "$orcalog" || true
}
more_presses() { (($(presses) > $1)); }
click() {
    local before; before=$(presses)
    xdotool mousemove "$1" "$2" mousedown 1
    wait_until 5 more_presses "$before" || echo "run-demo: Orca missed a mouse press" >&2
    xdotool mouseup 1
}

/usr/bin/python3 "$here/atspi.py" watch "$app" >"$out/events.log" &
watcher=$!
trap 'kill $watcher ${pid-} 2>/dev/null || true' EXIT
wait_until 10 grep -q READY "$out/events.log" || fail "the AT-SPI watcher did not start"
"$demo" 2>"$out/demo.err" & pid=$!
form=$(timeout 15 xdotool search --sync --onlyvisible --name '^Form1$' | head -n1) || fail "no window Form1"
# Orca has taken the program in once it has announced the focused button
# ("push button" up to Orca 43, "button" from Orca 48).
wait_until 15 grep -qE "SPEECH OUTPUT: 'Показать меню (push )?button" "$orcalog" ||
    fail "Orca never announced the focused button; see $out/events.log and $orcalog"
settle
/usr/bin/python3 "$here/atspi.py" tree "$app" >"$out/tree-form.txt"
read -r bx by bw bh < <(sed -n "s/.*push_button 'Показать меню' .* (\([0-9-]*\),\([0-9-]*\) \([0-9]*\)x\([0-9]*\))$/\1 \2 \3 \4/p" \
    "$out/tree-form.txt" | head -n1) || fail "no push button 'Показать меню' in $out/tree-form.txt"

mark popup
click $((bx + bw / 2)) $((by + bh / 2))
wait_until 5 windows '>= 2' || echo "run-demo: no popup window appeared" >&2
settle
/usr/bin/python3 "$here/atspi.py" tree "$app" >"$out/tree-popup.txt"

mark dismiss
# On the form, right of the button: the popup hangs below the button.
click $((bx + bw + 60)) $((by + bh / 2))
wait_until 5 windows '== 1' || echo "run-demo: the popup window stayed" >&2
settle

wmctrl -i -c "$form"
wait_until 10 gone "$pid" || fail "the demo did not quit when its form was closed"
wait $pid || fail "the demo exited with status $?:$(printf '\n  %s' "$(tail -n 20 "$out/demo.err")")"
/usr/bin/python3 "$here/check.py" "$out" "$orcalog"
