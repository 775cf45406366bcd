#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# A parent project that brings the library in with FetchContent, from a
# commit, and has targets of its own named doc, demo and bench: it builds the
# library alone (static or shared as the parent says), none of the library's
# tests, demo, plugin or reference, installs only its own program, and links
# the same target name as a user of the installed package.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "subproject: $*" >&2; exit 1; }
unset LD_LIBRARY_PATH

# The tree as it is, as one commit of a repository of its own.
mkdir "$tmp/repo"
tar -C "$src" --exclude=./build --exclude=./.git -c . | tar -C "$tmp/repo" -x
git -C "$tmp/repo" init -q
git -C "$tmp/repo" add -A
git -C "$tmp/repo" -c user.name=test -c user.email=test@localhost commit -qm tree
commit=$(git -C "$tmp/repo" rev-parse HEAD)

cat >"$tmp/CMakeLists.txt" <<END
cmake_minimum_required(VERSION 3.25)
project(parent LANGUAGES CXX)
add_custom_target(doc)
add_custom_target(demo)
add_custom_target(bench)
include(FetchContent)
FetchContent_Declare(VexPopupPanel GIT_REPOSITORY "$tmp/repo" GIT_TAG $commit)
FetchContent_MakeAvailable(VexPopupPanel)
add_executable(app "$src/examples/popup-at-mouse/main.cpp")
target_link_libraries(app PRIVATE VexPopupPanel::VexPopupPanel)
install(TARGETS app)
END

for shared in OFF ON; do
    build=$tmp/build-$shared
    cmake -S "$tmp" -B "$build" -DBUILD_SHARED_LIBS=$shared >"$tmp/configure.log" 2>&1 ||
        { cat "$tmp/configure.log" >&2; fail "the parent did not configure"; }
    cmake --build "$build" -j"$(nproc)" >/dev/null
    vex=$build/_deps/vexpopuppanel-build
    for part in tests demo bench plugins doc; do
        [[ ! -e $vex/$part ]] || fail "the library's $part/ is built inside the parent"
    done
    cmake --install "$build" --prefix "$tmp/prefix-$shared" >/dev/null
    installed=$(cd "$tmp/prefix-$shared" && find . -type f)
    [[ $installed == ./bin/app ]] || fail "the parent's install holds more than its program: $installed"
    if [[ $shared == ON ]]; then
        # Runs from the parent's build tree as it is.
        [[ $(ldd "$build/app") == *"libVexPopupPanel.so.2 => $vex/component/"* ]] ||
            fail "the program does not find the library in the build tree"
    else
        [[ -e $vex/component/libVexPopupPanel.a && $(ldd "$build/app") != *libVexPopupPanel* ]] ||
            fail "the library is not linked in statically"
    fi
done
