#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The library built static: the installed package brings its own
# dependencies, and the programs linked with it keep the X11 backend.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cmake -S "$src" -B "$tmp/build" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF -DVEX_BUILD_DEMO=OFF \
      -DVEX_BUILD_DESIGNER_PLUGIN=OFF -DVEX_BUILD_DOCS=OFF >/dev/null
cmake --build "$tmp/build" -j"$(nproc)" >/dev/null
"$src/tests/packaging/package.sh" "$tmp/build"
