# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# What scripts/xsession and scripts/waysession share. Sourced; uses the
# caller's tmp (its logs) and pids (the processes it started).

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
