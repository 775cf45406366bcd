# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# What the shell tests and the session scripts share. Sourced.

# wait_until SECONDS COMMAND...: polls until the command succeeds; fails once
# SECONDS have passed.
wait_until() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < end)) || return 1; sleep 0.05; done
}

# private_bus SCRIPT ARGS...: runs the calling script again inside
# dbus-run-session, unless this is that run: a session bus of its own, which
# what it starts shares, and which ends after them.
private_bus() {
    if [[ -n ${VEX_PRIVATE_BUS-} ]]; then
        unset VEX_PRIVATE_BUS
        return
    fi
    VEX_PRIVATE_BUS=1 exec dbus-run-session -- "$@"
}
