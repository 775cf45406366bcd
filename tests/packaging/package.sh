#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The package as a user gets it: a build, shared or static, installed into a
# fresh prefix, or (--installed) the Debian packages installed into this
# system. Builds the example against it with CMake, pkg-config and qmake, and
# runs each on a private X server.
# Usage: package.sh BUILD-DIR | --installed
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "package: $*" >&2; exit 1; }
# Nothing may be found for being on a path the user did not set.
unset LD_LIBRARY_PATH QT_PLUGIN_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH QMAKEPATH

if [[ $1 == --installed ]]; then
    prefix=/usr build=
    files=$(dpkg-query -L libvexpopuppanel2 libvexpopuppanel-dev vexpopuppanel-designer-plugin)
else
    prefix=$tmp/prefix build=$1
    cmake --install "$build" --prefix "$prefix" >/dev/null
    files=$(find "$prefix")
fi
installed() { grep -E "$1\$" <<<"$files" || true; }
lib=$(installed '/libVexPopupPanel\.so\.2')
static=$(installed '/libVexPopupPanel\.a')
[[ -n $lib || -n $static ]] || fail "no library installed"
if [[ -n $lib ]]; then
    # Only the classes are the library's ABI, none of the implementation's helpers.
    leaked=$(nm -D --defined-only -C "$lib" | cut -d' ' -f3- |
             grep -Ev '^(_edata|_end|__bss_start)$|\b(TRootVexPopUpPanel|TVexCustomPopupPanel|TVexPopupPanel)(::|$)' || true)
    [[ -z $leaked ]] || fail "exported beyond the classes: $leaked"
fi

if [[ -z $build || -e $build/plugins/designer/libvexpopuppanelplugin.so ]]; then
    plugin=$(installed '/qt6/plugins/designer/libvexpopuppanelplugin\.so')
    [[ -n $plugin ]] || fail "the Designer plugin is not in the prefix's Qt plugin folder"
    # Not piped into grep -q: under pipefail, ldd writing on after grep has
    # matched and gone fails the pipe.
    [[ -n $static || $(ldd "$plugin") == *"libVexPopupPanel.so.2 => $(dirname "$lib")/"* ]] ||
        fail "the installed plugin does not find the installed library"
fi

example=$src/examples/popup-at-mouse
# The installed header compiles without a warning, through CMake and pkg-config.
cmake -S "$example" -B "$tmp/example" ${build:+-DCMAKE_PREFIX_PATH="$prefix"} \
      -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >/dev/null
grep -q "^VexPopupPanel_DIR:PATH=$prefix/" "$tmp/example/CMakeCache.txt" ||
    fail "the example found another VexPopupPanel"
cmake --build "$tmp/example" >/dev/null

pc=$(installed '/VexPopupPanel\.pc')
[[ -n $pc ]] || fail "no pkg-config file installed"
[[ -z $build ]] || export PKG_CONFIG_PATH=$(dirname "$pc")
# The installed version header tells the version the package was made as.
version=$(sed -n 's/^project(VexPopupPanel VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
printf '#include <VexPopupPanel.h>\nstatic_assert(VEXPOPUPPANEL_VERSION == VEXPOPUPPANEL_VERSION_CHECK(%s, %s, %s));\n' \
    "$major" "$minor" "$patch" >"$tmp/version.cpp"
c++ -fsyntax-only -Werror $(pkg-config --cflags VexPopupPanel) "$tmp/version.cpp" || fail "VEXPOPUPPANEL_VERSION is not $version"
pc_flags=(--cflags --libs)
[[ -z $static ]] || pc_flags+=(--static)
c++ -Wall -Wextra -Werror -o "$tmp/pc-example" "$example/main.cpp" $(pkg-config "${pc_flags[@]}" VexPopupPanel)

# qmake finds the module under the prefix's Qt folder, as under Qt's own.
pri=$(installed '/mkspecs/modules/qt_vexpopuppanel\.pri')
[[ -n $pri ]] || fail "no qmake module installed"
[[ -z $build ]] || export QMAKEPATH=$(dirname "$(dirname "$(dirname "$pri")")")
mkdir "$tmp/qmake"
(cd "$tmp/qmake" && qmake6 "$example/popup-at-mouse.pro" >/dev/null && make -s >/dev/null 2>&1) ||
    fail "the qmake build of the example failed"

# CMake's build finds a shared library in a private prefix by itself; the
# others as a user's would, through the dynamic linker's path.
ld_path=
[[ -z $build || -z $lib ]] || ld_path=$(dirname "$lib")
for program in "$tmp/example/popup-at-mouse" "$tmp/pc-example" "$tmp/qmake/popup-at-mouse"; do
    if [[ -n $static ]]; then
        [[ $(ldd "$program") != *libVexPopupPanel* ]] || fail "$program links the shared library"
    fi
    LD_LIBRARY_PATH=$ld_path "$src/scripts/xsession" "$src/tests/x11/popup-at-mouse.sh" "$program" ||
        fail "$program failed"
done
