#!/usr/bin/env bash
# The Debian package: built by CPack with dependencies from dpkg-shlibdeps, without a lintian
# error or warning, installed with apt as a hardened and stripped program; started from its
# desktop entry it opens its window and closes cleanly, and removing the package takes the files
# away again. Changes the system's package set, so it needs root (or password-less sudo) and ends
# with status 77 (skipped) without.
# Usage: package_test.sh BUILD_DIR ARTIFACTS_DIR APP_ID [DEB]
#   BUILD_DIR  a configured and built tree; cpack runs there unless DEB is given
#   APP_ID     the name the desktop entry and the metainfo share
#   DEB        an already built zintara_*.deb to test instead
set -euo pipefail

BUILD=$(cd "$1" && pwd)
ARTIFACTS=$2
APP_ID=$3
DEB=${4:+$(realpath "$4")}
readonly PACKAGE=zintara
readonly ICON_SIZES="16 24 32 48 64 128 256 512"

WORK=""
SUDO=""
INSTALLED_BY_US=0

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
note() { echo "-- $*"; }

installed() { dpkg-query -W -f='${Status}' "$PACKAGE" 2>/dev/null | grep -q 'install ok installed'; }

apt() {
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=120 -y -q "$@"
}

cleanup() {
    local status=$?
    # Whatever failed, the system is left without the package.
    if [[ $INSTALLED_BY_US -eq 1 ]] && installed; then
        echo "-- removing $PACKAGE after the test"
        apt remove "$PACKAGE" >/dev/null 2>&1 || echo "could not remove $PACKAGE" >&2
    fi
    [[ -n "$WORK" ]] && rm -rf "$WORK"
    exit "$status"
}

# The files the package must put in place.
expected_files() {
    echo /usr/bin/zintara
    echo "/usr/share/applications/$APP_ID.desktop"
    echo /usr/share/icons/hicolor/scalable/apps/zintara.svg
    for size in $ICON_SIZES; do
        echo "/usr/share/icons/hicolor/${size}x${size}/apps/zintara.png"
    done
    echo "/usr/share/metainfo/$APP_ID.metainfo.xml"
    echo /usr/share/man/man1/zintara.1.gz
    echo /usr/share/doc/zintara/copyright
    echo /usr/share/doc/zintara/changelog.gz
}

# --- privileges and tools
if [[ $(id -u) -ne 0 ]]; then
    if command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
        SUDO="sudo -n"
    else
        echo "SKIP: installing a package needs root or password-less sudo"
        exit 77
    fi
fi
for tool in cpack dpkg-deb dpkg-query dpkg-parsechangelog apt-get lintian hardening-check readelf \
    xvfb-run xdotool xwininfo import identify desktop-file-validate; do
    command -v "$tool" >/dev/null || fail "missing tool: $tool"
done
mkdir -p "$ARTIFACTS"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zintara-package.XXXXXX")
# apt's unprivileged download user reads local packages from here.
chmod 755 "$WORK"
trap cleanup EXIT
trap 'exit 130' INT TERM

# --- build
if [[ -z "$DEB" ]]; then
    note "cpack builds the package"
    [[ -f "$BUILD/CPackConfig.cmake" ]] || fail "no CPackConfig.cmake in $BUILD"
    (cd "$BUILD" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/cpack") \
        >"$WORK/cpack.log" 2>&1 || {
        tail -n 30 "$WORK/cpack.log" >&2
        fail "cpack failed"
    }
    DEB=$(find "$WORK/cpack" -maxdepth 1 -name "${PACKAGE}_*.deb" | head -n 1)
    [[ -n "$DEB" ]] || fail "cpack made no ${PACKAGE}_*.deb"
fi
[[ -f "$DEB" ]] || fail "no package at $DEB"
cp "$DEB" "$WORK/"
DEB="$WORK/$(basename "$DEB")"
chmod 644 "$DEB"

note "the control fields"
[[ "$(dpkg-deb -f "$DEB" Package)" == "$PACKAGE" ]] || fail "package name is not $PACKAGE"
[[ "$(dpkg-deb -f "$DEB" Architecture)" == "$(dpkg --print-architecture)" ]] ||
    fail "architecture is $(dpkg-deb -f "$DEB" Architecture)"
depends=$(dpkg-deb -f "$DEB" Depends)
echo "Depends: $depends"
# Versioned entries for the libraries the binary links come only from dpkg-shlibdeps.
for library in 'libc6 (>= ' 'libsdl2-2.0-0 (>= ' 'libstdc++6 (>= ' 'libgtk-3-0 (>= '; do
    [[ "$depends" == *"$library"* ]] || fail "Depends lacks '$library...': not computed from the binary?"
done
# What the program only opens at run time: the fonts (one covering CJK, one with the pictures
# that stand for control characters in names) and SDL's GL loaders.
for package in fonts-dejavu-core 'fonts-wqy-microhei | fonts-noto-cjk' fonts-symbola libgl1 libegl1; do
    [[ ", $depends," == *", $package,"* ]] || fail "Depends lacks $package"
done
# Emoji and the rarer CJK characters of names, drawn when such a font is there.
recommends=$(dpkg-deb -f "$DEB" Recommends)
[[ "$recommends" == *fonts-noto-color-emoji* && "$recommends" == *fonts-hanazono* ]] ||
    fail "Recommends lacks the emoji and CJK Extension B fonts: $recommends"
version=$(dpkg-deb -f "$DEB" Version)
listing=$(dpkg-deb -c "$DEB" | awk '{print $NF}' | sed 's|^\./|/|')
while read -r file; do
    grep -qx "$file" <<<"$listing" || fail "the package lacks $file"
done < <(expected_files)

note "lintian"
# Errors and warnings fail; the rest is shown. Run as root, lintian only says it prefers not to be.
lintian_status=0
lintian --fail-on error,warning --info "$DEB" >"$WORK/lintian.log" 2>&1 || lintian_status=$?
grep -v '^running with root privileges' "$WORK/lintian.log" || true
[[ $lintian_status -eq 0 ]] || fail "lintian reports errors or warnings (status $lintian_status)"

# --- install
if installed; then
    note "replacing the $PACKAGE $(dpkg-query -W -f='${Version}' "$PACKAGE") already installed"
fi
note "apt installs $(basename "$DEB")"
INSTALLED_BY_US=1
apt install "$DEB" >"$WORK/install.log" 2>&1 || {
    tail -n 30 "$WORK/install.log" >&2
    fail "apt-get install failed"
}
installed || fail "dpkg does not list $PACKAGE as installed"
[[ "$(dpkg-query -W -f='${Version}' "$PACKAGE")" == "$version" ]] || fail "another version is installed"
while read -r file; do
    [[ -f "$file" ]] || fail "$file is missing after installing"
done < <(expected_files)
[[ -x /usr/bin/zintara ]] || fail "/usr/bin/zintara is not executable"
changelog_version=$(zcat /usr/share/doc/zintara/changelog.gz | dpkg-parsechangelog -l - -S Version)
[[ "$changelog_version" == "$version" ]] ||
    fail "the changelog's latest entry is $changelog_version, the package $version"

note "the installed program is hardened and stripped"
# Control-flow protection is not asked for: Debian's static toolkit library is built without it,
# so the linker cannot mark the whole program.
hardening-check --nocfprotection /usr/bin/zintara || fail "/usr/bin/zintara is not hardened"
readelf -d /usr/bin/zintara | grep -q 'BIND_NOW' || fail "/usr/bin/zintara binds lazily"
[[ "$(readelf -h /usr/bin/zintara | awk '/Type:/ {print $2}')" == DYN ]] ||
    fail "/usr/bin/zintara is not position-independent"
sections=$(readelf -S -W /usr/bin/zintara)
for section in .symtab .debug_info .comment; do
    if grep -qF " $section " <<<"$sections"; then fail "/usr/bin/zintara still has $section"; fi
done
for size in $ICON_SIZES; do
    icon=/usr/share/icons/hicolor/${size}x${size}/apps/zintara.png
    [[ "$(identify -format '%wx%h' "$icon")" == "${size}x${size}" ]] || fail "$icon is not ${size}px"
done
desktop-file-validate "/usr/share/applications/$APP_ID.desktop" || fail "installed desktop entry invalid"
missing_libraries=$(ldd /usr/bin/zintara | grep 'not found' || true)
[[ -z "$missing_libraries" ]] || fail "libraries not found: $missing_libraries"

# The command the menu runs: the entry's Exec line without field codes, found on PATH.
command_line=$(sed -n 's/^Exec=//p' "/usr/share/applications/$APP_ID.desktop" | sed 's/ *%[a-zA-Z]//g')
program=${command_line%% *}
[[ "$(PATH=/usr/local/bin:/usr/bin:/bin command -v "$program")" == /usr/bin/zintara ]] ||
    fail "the desktop entry runs '$program', which is not /usr/bin/zintara"

# --- run under a private X server
note "the installed program opens its window and closes with status 0"
export HOME="$WORK/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$WORK/runtime"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 SDL_VIDEODRIVER=x11
unset WAYLAND_DISPLAY DISPLAY
# No session bus, whatever the machine has: an address that leads nowhere, as the end-to-end
# tests use, since with none at all libdbus and GLib start a bus of their own where dbus-x11 is
# installed, which writes under HOME.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-session-bus"
# 96 dpi pins the program's scale to 1.
# xvfb-run keeps its authority file in TMPDIR: ours, where no other clean-up can reach it.
PATH=/usr/local/bin:/usr/bin:/bin TMPDIR=$WORK xvfb-run -a -e "$WORK/xvfb.log" \
    -s "-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
    bash "$(dirname "$0")/window_check.sh" "$command_line" "$ARTIFACTS/package-window.png" \
    "$WORK" || {
    [[ -s "$WORK/xvfb.log" ]] && { echo "--- Xvfb:"; tail -n 20 "$WORK/xvfb.log"; } >&2
    fail "the installed program's window check failed"
}

# --- remove
note "apt removes the package"
apt remove "$PACKAGE" >"$WORK/remove.log" 2>&1 || {
    tail -n 30 "$WORK/remove.log" >&2
    fail "apt-get remove failed"
}
INSTALLED_BY_US=0
! installed || fail "$PACKAGE is still installed"
while read -r file; do
    [[ ! -e "$file" ]] || fail "$file is left after removing"
done < <(expected_files)
command -v zintara >/dev/null && fail "zintara is still on PATH at $(command -v zintara)"

echo "PASS"
