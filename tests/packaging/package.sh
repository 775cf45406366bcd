#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The package as a user gets it: installs a build into a fresh prefix, builds
# the example against it with CMake and with pkg-config, and runs the CMake
# build on a private X server.
# Usage: package.sh BUILD-DIR
set -euo pipefail
build=$1
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*" >&2; exit 1; }
# Nothing may be found for being on a path the user did not set.
unset LD_LIBRARY_PATH QT_PLUGIN_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
lib=$(find "$prefix" -name libVexPopupPanel.so.2)
[[ -n $lib ]] || fail "no library installed"
# Only the classes are the library's ABI, none of the implementation's helpers.
leaked=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
         grep -Ev '^(_edata|_end|__bss_start)$|\b(TRootVexPopUpPanel|TVexCustomPopupPanel|TVexPopupPanel)(::|$)' || true)
[[ -z $leaked ]] || fail "exported beyond the classes: $leaked"

if [[ -e $build/plugins/designer/libvexpopuppanelplugin.so ]]; then
    plugin=$(find "$prefix" -path '*/qt6/plugins/designer/libvexpopuppanelplugin.so')
    [[ -n $plugin ]] || fail "the Designer plugin is not in the prefix's Qt plugin folder"
    # Not piped into grep -q: under pipefail, ldd writing on after grep has
    # matched and gone fails the pipe.
    [[ $(ldd "$plugin") == *"libVexPopupPanel.so.2 => $prefix/"* ]] ||
        fail "the installed plugin does not find the installed library"
fi

example=$src/examples/popup-at-mouse
# The installed header compiles without a warning, through CMake and pkg-config.
cmake -S "$example" -B "$tmp/example" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
grep -q "^VexPopupPanel_DIR:PATH=$prefix/" "$tmp/example/CMakeCache.txt" ||
    fail "the example found another VexPopupPanel"
cmake --build "$tmp/example" >/dev/null

# The installed version header tells the version the package was made as.
version=$(sed -n 's/^project(VexPopupPanel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
printf '#include <VexPopupPanel.h>\nstatic_assert(VEXPOPUPPANEL_VERSION == VEXPOPUPPANEL_VERSION_CHECK(%s, %s, %s));\n' \
    "$major" "$minor" "$patch" >"$tmp/version.cpp"
c++ -fsyntax-only -Werror $(PKG_CONFIG_PATH=$(find "$prefix" -name VexPopupPanel.pc -printf '%h') pkg-config --cflags VexPopupPanel) \
    "$tmp/version.cpp" || fail "VEXPOPUPPANEL_VERSION is not $version"

pc=$(find "$prefix" -name VexPopupPanel.pc)
[[ -n $pc ]] || fail "no pkg-config file installed"
c++ -Wall -Wextra -Werror -o "$tmp/pc-example" "$example/main.cpp" $(PKG_CONFIG_PATH=$(dirname "$pc") pkg-config --cflags --libs VexPopupPanel)

"$src/scripts/xsession" "$src/tests/x11/popup-at-mouse.sh" "$tmp/example/popup-at-mouse"
