# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# For the shell tests and sessions. Sourced.

# wait_until SECONDS COMMAND...: polls until the command succeeds; fails once
# SECONDS have passed.
wait_until() {
    local end=$((SECONDS + $1)); shift
    until "$@"; do ((SECONDS < end)) || return 1; sleep 0.05; done
}
