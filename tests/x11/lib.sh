# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# What the X11 shell tests ask of the X server, as other X clients see it.
# Sourced.

source "$(dirname "${BASH_SOURCE[0]}")/../support/shell.sh"
# field WINDOW NAME: one line of xwininfo's, e.g. 'Absolute upper-left X'.
field() { xwininfo -id "$1" | awk -v f="$2" -F: '$1 ~ f {gsub(/ /, "", $2); print $2}'; }
# The window manager's active window.
active() { xprop -root _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
hex() { printf '0x%x' "$1"; }
