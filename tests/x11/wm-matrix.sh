#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Runs the X11 behaviour tests under every window manager the component is
# known to meet, one after another, and prints a table of what passed. Not
# part of the suite: it installs window managers the suite does not need.
# Usage: tests/x11/wm-matrix.sh [WM...]   (from the source tree, after a build)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib.sh"

wms=("$@")
((${#wms[@]})) || wms=(openbox kwin mutter xfwm4 metacity marco icewm fluxbox jwm)
tests=(tst_x11_demo tst_x11_dismiss tst_x11_applications tst_x11_belonging)
# marco reads its mouse settings' schema, and aborts without it.
need_packages "${x11_packages[@]}" xfwm4 metacity marco mate-settings-daemon-common icewm fluxbox jwm
log=$root/build/wm-matrix
mkdir -p "$log"

echo "| window manager | ${tests[*]/%/ |}"
echo "|---|$(printf -- '---|%.0s' "${tests[@]}")"
for wm in "${wms[@]}"; do
    row="| $wm |"
    for t in "${tests[@]}"; do
        out=$log/$wm-$t.txt
        (cd "$root/build" && timeout 600 ../scripts/xsession --wm "$wm" "tests/$t") >"$out" 2>&1 || true
        # "Totals: 12 passed, 2 failed, 1 skipped, ..." -> "12 / 2 failed / 1 skipped"
        if totals=$(grep -m1 '^Totals:' "$out"); then
            read -r passed failed skipped <<<"$(sed -E 's/Totals: ([0-9]+) passed, ([0-9]+) failed, ([0-9]+) skipped.*/\1 \2 \3/' <<<"$totals")"
            cell="$passed passed"
            ((failed)) && cell+=", **$failed failed**: $(grep '^FAIL!' "$out" | sed -E 's/^FAIL! +: [^:]+::([A-Za-z0-9_]+)(\(([^)]*)\))?.*/\1 \3/' | sort -u | paste -sd ';' -)"
            ((skipped)) && cell+=", $skipped skipped"
        else
            cell="did not run: $(tail -n1 "$out")"
        fi
        row+=" $cell |"
    done
    echo "$row"
done
echo
echo "Each run's output: $log/"
