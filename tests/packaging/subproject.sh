#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# A parent project that builds the library with add_subdirectory() links the
# same target name as a user of the installed package, and gets none of the
# library's tests.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "subproject: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

cat >"$tmp/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
add_subdirectory("$src" vex)
add_executable(app "$src/examples/popup-at-mouse/main.cpp")
target_link_libraries(app PRIVATE VexPopupPanel::VexPopupPanel)
END
cmake -S "$tmp" -B "$tmp/build" -DVEX_BUILD_DESIGNER_PLUGIN=OFF >/dev/null
cmake --build "$tmp/build" --target app -j"$(nproc)" >/dev/null
[[ ! -e $tmp/build/vex/tests ]] || fail "the library's tests are built inside the parent"
# Runs from the parent's build tree as it is.
[[ $(ldd "$tmp/build/app") == *"libVexPopupPanel.so.2 => $tmp/build/vex/component/"* ]] ||
    fail "the program does not find the library in the build tree"
