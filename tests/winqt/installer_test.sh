#!/usr/bin/env bash
# The Windows installer under Wine, on the X server tests/gui/on-xvfb.sh
# started: made with makensis from the built programs and installed into a
# fresh Wine prefix, where it must put the program, its Start-menu entry and
# its Apps & features entry; the installed program, started from there, must
# keep its settings in %APPDATA%\Bunzora, not beside itself; uninstalling must
# leave nothing but those settings.
#
# A running Bunzora keeps its .exe from being replaced or removed: the
# installer and the uninstaller must find it, and then change nothing. Silent
# runs (/S) end with exit code 3 (the uninstaller where it can tell: run in
# place with _?=); interactive ones ask to close it, then go on after 再試行
# (retry) or stop after キャンセル (cancel). The interactive runs are
# driven with xdotool (Enter presses each page's default button).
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
"$source_dir/scripts/stage-windows.sh" "$stage" "$exe" "$cli"
cp "$source_dir/resources/desktop/bunzora.ico" "$stage/"
makensis -V1 -DVERSION="$version" -DSTAGE="$stage" -DOUTFILE="$work/setup.exe" \
  "$source_dir/packaging/windows/installer.nsi" >/dev/null

"$wine" wineboot --init >/dev/null 2>&1 || true
"$server" -w

user_dir=$(find "$WINEPREFIX/drive_c/users" -mindepth 1 -maxdepth 1 -type d ! -name Public | head -n 1)
installed=$user_dir/AppData/Local/Programs/Bunzora
appdata=$user_dir/AppData/Roaming/Bunzora
uninstall_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Bunzora'

# Runs a Windows program and prints its exit status (the script goes on).
status_of() {
  local rc=0
  "$wine" "$@" || rc=$?
  echo "$rc"
}
# Waits up to 30 s for the background process $1 (a wine started with &) to end.
wait_gone() {
  for _ in $(seq 300); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  return 1
}
# Ends the Bunzora whose main window is $1 as a user would: a click into its
# first field (its window holds the menu bar, then the fields from 4 pixels
# down), then Esc.
close_bunzora() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool mousemove --window "$1" 200 34 click 1
  sleep 0.5
  xdotool key Escape
}
# Presses Enter in the newest window whose title matches, waiting for one.
enter_in() {
  local id
  for _ in $(seq 300); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "no window \"$1\" came"
  sleep 0.5
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool key "${2:-Return}"
}
# Waits until $1 windows match the title (the installer and its box: 2).
wait_windows() {
  for _ in $(seq 300); do
    [ "$(xdotool search --onlyvisible --name "$2" 2>/dev/null | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "no box came over \"$2\""
}

# A portable copy runs: a silent install changes nothing and exits with 3.
mkdir -p "$work/portable"
cp "$exe" "$work/portable/bunzora.exe"
"$wine" "$work/portable/bunzora.exe" >"$work/portable.log" 2>&1 &
portable_pid=$!
portable=$(window_named '^Bunzora$')
[ -n "$portable" ] || fail "the portable bunzora.exe showed no window"
rc=$(status_of "$work/setup.exe" /S)
[ "$rc" = 3 ] || fail "a silent install while Bunzora runs exited with $rc, not 3"
[ ! -e "$installed" ] || fail "a silent install while Bunzora runs wrote $(ls -A "$installed")"

# The same, interactive: the licence page, the folder page, then the box
# that asks to close Bunzora; キャンセル (Esc) ends the installer before any file.
"$wine" "$work/setup.exe" >"$work/setup.log" 2>&1 &
setup_pid=$!
setup_title='^Bunzora .* セットアップ'
enter_in "$setup_title"
sleep 1
enter_in "$setup_title"
wait_windows 2 "$setup_title"
enter_in "$setup_title" Escape
wait_gone "$setup_pid" || fail "the installer did not end after キャンセル"
[ ! -e "$installed/bunzora.exe" ] || fail "an install cancelled while Bunzora runs wrote the program"

close_bunzora "$portable"
wait_gone "$portable_pid" || fail "the portable copy did not end on Esc"
"$server" -w
rc=$(status_of "$work/setup.exe" /S)
[ "$rc" = 0 ] || fail "the silent install exited with $rc"
"$server" -w

for f in bunzora.exe bunzora-cli.exe guide.html pictures/main-window.png README.ja.txt README.en.txt LICENSE.txt \
  installed uninstall.exe; do
  [ -f "$installed/$f" ] || fail "no $f in $installed"
done
find "$user_dir" -name 'Bunzora.lnk' | grep -q . || fail "no Start-menu entry"
"$wine" reg query "$uninstall_key" >"$work/reg.txt" 2>&1 || fail "no Apps & features entry"
grep -q "DisplayVersion.*$version" "$work/reg.txt" || fail "the Apps & features entry lacks the version"
win_installed=$("$wine" winepath -w "$installed" 2>/dev/null | tr -d '\r')

# The installed program: type the copyright holder (the third field).
"$wine" "$installed/bunzora.exe" >"$work/bunzora.log" 2>&1 &
installed_pid=$!
window=$(window_named '^Bunzora$')
[ -n "$window" ] || fail "the installed bunzora.exe showed no window"
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
xdotool key Tab Tab
xdotool type --delay 20 Taro

# While it runs, a silent uninstall removes nothing, started as usual (whose
# exit code NSIS makes 0: it hands over to a copy of itself and ends) or in
# place with _?=, which waits and exits with 3.
check_nothing_removed() {
  for f in bunzora.exe bunzora-cli.exe guide.html uninstall.exe; do
    [ -f "$installed/$f" ] || fail "$1 removed $f"
  done
  find "$user_dir" -name 'Bunzora.lnk' | grep -q . || fail "$1 removed the Start-menu entry"
  "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "$1 removed the Apps & features entry"
}
"$wine" "$installed/uninstall.exe" /S
sleep 3
check_nothing_removed "a silent uninstall while Bunzora runs"
rc=$(status_of "$installed/uninstall.exe" /S "_?=$win_installed")
[ "$rc" = 3 ] || fail "a silent uninstall in place while Bunzora runs exited with $rc, not 3"
check_nothing_removed "a silent uninstall in place while Bunzora runs"

# Interactive: the confirmation page, then the box; the user ends Bunzora
# (Esc stores the settings, into %APPDATA%\Bunzora though the program's
# folder can be written) and presses 再試行; the uninstall goes through.
"$wine" "$installed/uninstall.exe" >"$work/uninstall.log" 2>&1 &
uninstall_title='^Bunzora .* アンインストール'
enter_in "$uninstall_title"
wait_windows 2 "$uninstall_title"
close_bunzora "$window"
wait_gone "$installed_pid" || fail "the installed copy did not end on Esc"
enter_in "$uninstall_title"
for _ in $(seq 300); do
  [ ! -e "$installed" ] && break
  sleep 0.1
done
sleep 1
enter_in "$uninstall_title"  # 閉じる on the last page
for _ in $(seq 300); do
  xdotool search --onlyvisible --name "$uninstall_title" >/dev/null 2>&1 || break
  sleep 0.1
done
! xdotool search --onlyvisible --name "$uninstall_title" >/dev/null 2>&1 || fail "the uninstaller's last page stayed"
"$server" -w
[ -f "$appdata/bunzora.ini" ] || fail "no settings in $appdata"
grep -q 'cyosaku=Taro' "$appdata/bunzora.ini" || fail "the settings lack the copyright holder"
[ ! -e "$installed" ] || fail "the interactive uninstall left $(ls -A "$installed")"
! find "$user_dir" -name 'Bunzora.lnk' | grep -q . || fail "the Start-menu entry is still there"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Apps & features entry is still there"

# Installed again, with what a program leaves in its folder (the settings
# lock of a copy that kept its settings there once): a silent uninstall
# removes it all and keeps the user's settings.
rc=$(status_of "$work/setup.exe" /S)
[ "$rc" = 0 ] || fail "the second silent install exited with $rc"
: >"$installed/.bunzora.lock"
"$wine" "$installed/uninstall.exe" /S
"$server" -w
for _ in $(seq 100); do
  [ ! -e "$installed" ] && break
  sleep 0.1
done
[ ! -e "$installed" ] || fail "the silent uninstall left $(ls -A "$installed")"
! "$wine" reg query "$uninstall_key" >/dev/null 2>&1 || fail "the Apps & features entry is still there"
[ -f "$appdata/bunzora.ini" ] || fail "the uninstaller removed the user's settings"
echo "installer: refused to touch a running copy (silent: 3; interactive: cancel, retry), installed, ran with its settings in %APPDATA%\\Bunzora, uninstalled leaving only them"
