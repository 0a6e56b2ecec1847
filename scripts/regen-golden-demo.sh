#!/usr/bin/env bash
# Rewrites the checked-in compiled files and listings of the demo scripts
# (tests/data/golden/demo) from games/demo/scripts, with the qnd of a build.
# Run it after changing a demo script; review the listing diff before committing.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${QARN_BUILD_DIR:-$root/build}"
qnd="$build/qnd"
[ -x "$qnd" ] || { echo "no qnd in $build: build first" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$root"/games/demo/scripts/*.S "$work"/
# Compiled as qnd build compiles them: with the demo configuration's modes.
mode() { sed -n "s/^$1 *= *\([0-9]\).*/\1/p" "$root/games/demo/config.txt"; }
"$qnd" compile --utf8 --text-wait "$(mode text_wait_mode)" --name-bracket "$(mode name_bracket_mode)" "$work" \
    >/dev/null || [ $? -le 1 ]
golden="$root/tests/data/golden/demo"
rm -f "$golden"/*.CMP "$golden"/*.lst
for cmp in "$work"/*.CMP; do
    name="$(basename "$cmp" .CMP)"
    cp "$cmp" "$golden/$name.CMP"
    "$qnd" disasm "$cmp" > "$golden/$name.lst"
done
echo "rewrote $(ls "$golden"/*.CMP | wc -l) demo scripts in $golden"
