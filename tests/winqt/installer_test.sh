#!/usr/bin/env bash
# The Windows installer under Wine, on the X server tests/gui/on-xvfb.sh
# started: made with makensis from the built programs, installed silently
# (/S) into a fresh Wine prefix, where it must put the program, its Start-menu
# entry and its Apps & features entry; the installed program, started from
# there, must keep its settings in %APPDATA%\Bunzora, not beside itself; a
# silent uninstall must leave nothing but those settings.
#
#   installer_test.sh SOURCE_DIR bunzora.exe bunzora-cli.exe VERSION
set -euo pipefail
source_dir=$1
exe=$2
cli=$3
version=$4
[ -n "${DISPLAY:-}" ] || { echo "installer_test.sh: no DISPLAY (run it through on-xvfb.sh)" >&2; exit 2; }
command -v makensis >/dev/null || { echo "makensis is not installed (nsis)" >&2; exit 77; }

work=$(mktemp -d)
# shellcheck source=wine-env.sh
. "$(dirname "$0")/wine-env.sh" "$work/prefix"
trap '"$server" -k 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "installer: $*" >&2; exit 1; }

stage=$work/stage
mkdir -p "$stage"
cp "$exe" "$stage/bunzora.exe"
cp "$cli" "$stage/bunzora-cli.exe"
cp "$source_dir/docs/guide.html" "$source_dir/resources/desktop/bunzora.ico" "$stage/"
for f in README.ja.txt README.en.txt; do cp "$source_dir/packaging/windows/$f" "$stage/$f"; done
cp "$source_dir/LICENSE" "$stage/LICENSE.txt"
makensis -V1 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$work/setup.exe" \
  "$source_dir/packaging/windows/installer.nsi" >/dev/null

"$wine" wineboot --init >/dev/null 2>&1 || true
"$server" -w
"$wine" "$work/setup.exe" /S
"$server" -w

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed=$user_dir/AppData/Local/Programs/Bunzora
appdata=$user_dir/AppData/Roaming/Bunzora
for f in bunzora.exe bunzora-cli.exe guide.html README.ja.txt README.en.txt LICENSE.txt installed uninstall.exe; do
  [ -f "$installed/$f" ] || fail "no $f in $installed"
done
find "$user_dir" -name 'Bunzora.lnk' | grep -q . || fail "no Start-menu entry"
"$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bunzora' >"$work/reg.txt" 2>&1 ||
  fail "no Apps & features entry"
grep -q "DisplayVersion.*$version" "$work/reg.txt" || fail "the Apps & features entry lacks the version"

# The installed program: type the copyright holder (the third field) and end
# it with Esc; its settings go to %APPDATA%\Bunzora, though its folder can be
# written.
"$wine" "$installed/bunzora.exe" >"$work/bunzora.log" 2>&1 &
window=$(window_named '^Bunzora$')
[ -n "$window" ] || fail "the installed bunzora.exe showed no window"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key Tab Tab
xdotool type --delay 20 Taro
xdotool key Escape
for _ in $(seq 100); do
  [ -f "$appdata/bunzora.ini" ] && break
  sleep 0.1
done
"$server" -w
[ -f "$appdata/bunzora.ini" ] || fail "no settings in $appdata (beside the program: $(ls "$installed"))"
grep -q 'cyosaku=Taro' "$appdata/bunzora.ini" || fail "the settings lack the copyright holder"
[ ! -e "$installed/bunzora.ini" ] || fail "the installed program kept its settings beside itself"

# A silent uninstall removes what the installer put there and nothing else.
"$wine" "$installed/uninstall.exe" /S
"$server" -w
for _ in $(seq 100); do
  [ ! -e "$installed/bunzora.exe" ] && break
  sleep 0.1
done
[ ! -e "$installed" ] || fail "the uninstaller left $(ls -A "$installed")"
! find "$user_dir" -name 'Bunzora.lnk' | grep -q . || fail "the Start-menu entry is still there"
! "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bunzora' >/dev/null 2>&1 ||
  fail "the Apps & features entry is still there"
[ -f "$appdata/bunzora.ini" ] || fail "the uninstaller removed the user's settings"
echo "installer: installed, ran with its settings in %APPDATA%\\Bunzora, uninstalled leaving only them"
