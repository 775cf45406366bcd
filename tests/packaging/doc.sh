#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026-2027 The VexPopupPanel authors
# SPDX-License-Identifier: BSD-3-Clause
# The reference builds from the public header without a Doxygen warning, and
# its Qt Help file registers in a help collection and answers the names
# Qt Creator's F1 asks for.
# Usage: doc.sh BUILD-DIR
set -euo pipefail
build=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "doc: $*" >&2; exit 1; }
cmake --build "$build" --target vexpopuppanel-doc >"$tmp/doxygen.log" 2>&1 ||
    { cat "$tmp/doxygen.log" >&2; fail "the reference did not build"; }
qch=$build/doc/vexpopuppanel.qch
[[ -e $qch ]] || { echo "doc: no qhelpgenerator, no Qt Help file to check"; exit 0; }

qhelpgenerator=$(sed -n 's/^VEX_QHELPGENERATOR:FILEPATH=//p' "$build/CMakeCache.txt")
cp "$qch" "$tmp/"
printf '<QHelpCollectionProject version="1.0"><docFiles><register><file>%s</file></register></docFiles></QHelpCollectionProject>\n' \
    "${qch##*/}" >"$tmp/collection.qhcp"
"$qhelpgenerator" "$tmp/collection.qhcp" -o "$tmp/collection.qhc" >/dev/null 2>&1 ||
    fail "the Qt Help file does not register in a collection"
# A .qch is an SQLite database; its index holds the ids the help asks for.
for id in TVexPopupPanel TVexCustomPopupPanel::Popup TVexCustomPopupPanel::PopupBelow TVexPopupPanel::SetOnBeforeHide; do
    python3 - "$qch" "$id" <<'END' || fail "the Qt Help index has no $id"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
sys.exit(0 if db.execute("SELECT 1 FROM IndexTable WHERE Identifier = ?", (sys.argv[2],)).fetchone() else 1)
END
done
