#!/usr/bin/env bash
# The desktop entry and the metainfo are one application to software centres only when the
# metainfo's ID, its launchable and the entry's file name agree; the entry's icon must exist.
# Usage: shared_id_test.sh DATA_DIR APP_ID
set -euo pipefail
data=$1
id=$2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

entry="$data/$id.desktop"
metainfo="$data/$id.metainfo.xml"
[[ -f "$entry" ]] || fail "no desktop entry $entry"
[[ -f "$metainfo" ]] || fail "no metainfo $metainfo"

component_id=$(sed -n 's|^ *<id>\(.*\)</id>|\1|p' "$metainfo")
[[ "$component_id" == "$id" ]] || fail "the metainfo's ID is '$component_id', not '$id'"
launchable=$(sed -n 's|^ *<launchable type="desktop-id">\(.*\)</launchable>|\1|p' "$metainfo")
[[ "$launchable" == "$id.desktop" ]] || fail "the metainfo launches '$launchable', not '$id.desktop'"

icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f "$data/$icon.svg" ]] || fail "the entry's icon '$icon' has no $icon.svg in $data"
echo "PASS: $id"
