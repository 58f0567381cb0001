#!/usr/bin/env bash
# Installs whatever Debian packages from the named lists in scripts/packages/ are missing.
# Usage: install-deps.sh [LIST...]   LIST: build (the default), test, fuzz, e2e, or all
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
lists=("$@")
[ ${#lists[@]} -eq 0 ] && lists=(build)
[ "${lists[*]}" = all ] && lists=(build test fuzz e2e)

wanted=()
for list in "${lists[@]}"; do
  file="$here/packages/$list.txt"
  [ -f "$file" ] || { echo "install-deps.sh: no package list '$list' in $here/packages" >&2; exit 2; }
  mapfile -t -O "${#wanted[@]}" wanted < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' -e '/^$/d' "$file")
done

missing=()
for pkg in $(printf '%s\n' "${wanted[@]}" | sort -u); do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
