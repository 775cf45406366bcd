# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# What scripts/xsession and scripts/waysession share. Sourced; uses the
# caller's tmp (its logs) and pids (the processes it started).

# end_session: ends the started processes, the last started first, each gone
# before the next: a desktop told to quit keeps its display until it has, so
# it neither crashes on a lost one nor restarts itself onto another session's
# (display numbers are reused); Mutter ends its screen cast when the input
# service goes, and spins when told to quit during one. Then removes tmp.
end_session() {
    local i pid
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid=${pids[i]}
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 20); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    # A leftover folder is worth a warning, not a failed test.
    rm -rf "$tmp" || echo "${0##*/}: could not remove $tmp" >&2
}

# wait_for WHAT CONDITION...: polls for up to 10 s while every started
# process lives; otherwise tells the logs and ends the session.
wait_for() {
    local what=$1 pid; shift
    for _ in $(seq 200); do
        "$@" && return 0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || break 2; done
        sleep 0.05
    done
    cat "$tmp"/*.log >&2 2>/dev/null || true
    echo "${0##*/}: $what" >&2
    exit 1
}
