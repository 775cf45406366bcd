#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The library's ABI against the one recorded in tests/packaging/abi/: a program built
# against any earlier library of this SOVERSION must run unchanged on this one.
# Added functions are fine; anything else abidiff reports about the exported
# classes (a symbol gone, a size, a virtual table, a signature) fails.
# Usage: abi.sh BUILD-DIR            compare
#        abi.sh BUILD-DIR --record   record this build's ABI as the reference
set -euo pipefail
build=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
lib=$(readlink -f "$build/component/libVexPopupPanel.so")
# What abidw records depends on the compiler and on libabigail as much as on
# the ABI: one record per Debian release.
release=$(. /etc/os-release && echo "${VERSION_CODENAME:-unknown}")
record=$here/abi/$release/libVexPopupPanel.so.2.abi.gz
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Only the public header's types count: Qt's own and the private parts'
# changes are not ours to report.
cat >"$tmp/ours" <<'SUPP'
[suppress_type]
  source_location_not_regexp = .*/VexPopupPanel\.h$
SUPP
abidw --no-corpus-path --type-id-style hash --headers-dir "$here/../component" \
      --header-file "$build/component/vexpopuppanel_export.h" --drop-private-types "$lib" >"$tmp/now.abi"

if [[ ${2-} == --record ]]; then
    mkdir -p "$(dirname "$record")"
    gzip -9n <"$tmp/now.abi" >"$record"
    echo "abi: recorded $(basename "$lib") in $record"
    exit 0
fi
[[ -e $record ]] || { echo "abi: nothing recorded for Debian $release: record it with $0 BUILD-DIR --record" >&2; exit 1; }
gunzip <"$record" >"$tmp/recorded.abi"
abidiff --suppressions "$tmp/ours" --no-added-syms "$tmp/recorded.abi" "$tmp/now.abi" >"$tmp/report" && exit 0
cat "$tmp/report"
echo "abi: the exported classes' ABI changed against $record (see above)" >&2
exit 1
