# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Sourced by scripts/xsession and scripts/waysession: what a headless Mutter
# needs to run beside other sessions without touching the user's: a fresh
# HOME with XDG folders and settings in memory (and the session's private
# bus, private_bus).
# private_desktop DIR: sets all that up under DIR and puts it into the array
# desktop_env (for env).
private_desktop() {
    local dir=$1
    mkdir -p "$dir/home" "$dir/config" "$dir/data" "$dir/cache"
    desktop_env=(HOME="$dir/home" XDG_CONFIG_HOME="$dir/config" XDG_DATA_HOME="$dir/data"
                 XDG_CACHE_HOME="$dir/cache" GSETTINGS_BACKEND=memory)
}
