#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The Debian packages: built from the tree by dpkg-buildpackage, checked by
# lintian, installed into this system and removed again at the end. Then the
# example is built against them and run as package.sh does, and Qt Designer
# loads the plugin from Qt's own folder, with nothing set; where Debian has
# PySide6, the example in Python runs from the Python package as well.
# Exit status 77: not root, or the packages were installed already.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
fail() { echo "debian: $*" >&2; exit 1; }
packages=(libvexpopuppanel2 libvexpopuppanel-dev vexpopuppanel-designer-plugin)
# Debian 12 has no PySide6: no Python package there.
profiles=()
if dpkg-query -W -f '${db:Status-Abbrev}\n' libpyside6-dev 2>/dev/null | grep -q '^ii'; then
    packages+=(python3-vexpopuppanel)
else
    profiles=(-Pnopython)
fi
[[ $(id -u) == 0 ]] || { echo "debian: installing the packages needs root" >&2; exit 77; }
if dpkg-query -W -f '${db:Status-Abbrev}\n' "${packages[@]}" 2>/dev/null | grep -q '^ii'; then
    echo "debian: the packages are installed already; left as they are" >&2
    exit 77
fi
tmp=$(mktemp -d)
installed=0
cleanup() {
    ((installed)) && apt-get purge -y -qq "${packages[@]}" >/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
unset QT_PLUGIN_PATH LD_LIBRARY_PATH PYTHONPATH

mkdir "$tmp/vexpopuppanel"
tar -C "$src" --exclude=./build --exclude=./.git -c . | tar -C "$tmp/vexpopuppanel" -x
(cd "$tmp/vexpopuppanel" && dpkg-buildpackage -b -us -uc "${profiles[@]}" -j"$(nproc)") >"$tmp/build.log" 2>&1 ||
    { tail -n 40 "$tmp/build.log" >&2; fail "dpkg-buildpackage failed"; }
lintian --fail-on error "$tmp"/*.changes ||
    fail "lintian found errors"

installed=1
debs=()
for p in "${packages[@]}"; do debs+=("$tmp/${p}_"*.deb); done
apt-get install -y -qq --no-install-recommends "${debs[@]}" >/dev/null
"$src/tests/packaging/package.sh" --installed
# The reference beside Qt's own, where Qt Creator finds it.
[[ -n $(dpkg-query -L libvexpopuppanel-dev | grep '^/usr/share/qt6/doc/vexpopuppanel\.qch$') ]] ||
    fail "the -dev package has no Qt Help file beside Qt's"
if [[ " ${packages[*]} " == *" python3-vexpopuppanel "* ]]; then
    "$src/scripts/xsession" "$src/tests/x11/popup-at-mouse.sh" python3 "$src/examples/popup-at-mouse/main.py" ||
        fail "the Python example did not run from the package"
fi

# Designer tells which plugins it loads when asked to.
designer_loads_plugin() {
    local log=$tmp/designer.log designer=(/usr/lib/qt6/bin/designer)
    QT_DEBUG_PLUGINS=1 "${designer[0]}" >"$log" 2>&1 & local pid=$!
    for _ in $(seq 200); do
        grep -q '/qt6/plugins/designer/libvexpopuppanelplugin.so" loaded library' "$log" && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    grep -q '/usr/lib/.*/qt6/plugins/designer/libvexpopuppanelplugin.so" loaded library' "$log" ||
        { grep -i vexpopuppanel "$log" >&2; return 1; }
}
export -f designer_loads_plugin
tmp=$tmp "$src/scripts/xsession" bash -c designer_loads_plugin || fail "Designer did not load the plugin"
