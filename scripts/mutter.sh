# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Sourced by scripts/xsession and scripts/waysession: what a headless Mutter
# needs to run beside other sessions without touching the user's: a fresh
# HOME with XDG folders, settings in memory and its own session bus.
# private_desktop DIR: sets all that up under DIR, puts it into the array
# desktop_env (for env) and adds the bus's PID to the caller's pids array.
private_desktop() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache"
    dbus-daemon --session --fork --nosyslog --print-address=3 --print-pid=4 3>"$dir/bus" 4>"$dir/bus.pid"
    pids+=("$(head -n1 "$dir/bus.pid")")
    desktop_env=(HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
                 XDG_CACHE_HOME="$dir/cache" GSETTINGS_BACKEND=memory
                 DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$dir/bus")")
}
