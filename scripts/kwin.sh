# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# Shared by scripts/xsession and scripts/waysession: what KWin needs to run
# headless beside other sessions. Sourced; uses the caller's pids and wait_for.

# kwin_environment DIR: a private HOME and XDG folders (KWin writes its
# kwinrc and kglobalshortcutsrc there). The session's private bus
# (private_bus) is the one KWin answers on.
kwin_environment() {
    local dir=$1
    export HOME=$dir/home XDG_CONFIG_HOME=$dir/config XDG_DATA_HOME=$dir/data XDG_CACHE_HOME=$dir/cache
    mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
    # Not a Plasma session: KWin and Qt would look for Plasma's own services.
    unset KDE_FULL_SESSION XDG_CURRENT_DESKTOP KDE_SESSION_VERSION
    # A crashed KWin ends its session instead of restarting itself, onto a
    # display that may by then be another session's.
    export KDE_DEBUG=1
}

# kwin_call METHOD-PATH INTERFACE.METHOD [ARGS...]: a D-Bus call to KWin.
kwin_call() {
    local path=$1 method=$2; shift 2
    dbus-send --session --print-reply --dest=org.kde.KWin "$path" "$method" "$@"
}

kwin_compositing() {
    kwin_call /Compositor org.freedesktop.DBus.Properties.Get string:org.kde.kwin.Compositing string:active 2>/dev/null |
        grep -q 'boolean true'
}

# kwin_shortcuts DIR: KWin's shortcut daemon on the session bus, up before
# KWin registers its shortcuts with it. Started here, not by the bus, so that
# the session ends it and waits for it: it saves its settings on the way out.
kwin_shortcuts() {
    local daemon=(/usr/lib/*/libexec/kglobalacceld /usr/bin/kglobalaccel5)
    for daemon in "${daemon[@]}"; do
        [[ -x $daemon ]] && break
    done
    [[ -x $daemon ]] || return 0
    "$daemon" >"$1/kglobalaccel.log" 2>&1 &
    pids+=($!)
    # Asked without a call to it, which would have the bus start another one.
    has_owner() {
        dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.NameHasOwner string:org.kde.kglobalaccel 2>/dev/null | grep -q 'boolean true'
    }
    wait_for "KWin's shortcut daemon did not start" has_owner
}
