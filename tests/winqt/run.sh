#!/usr/bin/env bash
# Runs the window program's tests under Wine, on the X server that
# tests/gui/on-xvfb.sh has started (DISPLAY), in a Wine prefix of the test
# build's own, with the Japanese locale of the systems the program is for.
#
#   run.sh PREFIX TEST.exe                       a Qt Test program, its status
#   run.sh PREFIX --end-to-end bunzora.exe CLI   bunzora.exe driven from outside
#
# The end-to-end run copies bunzora.exe into a folder of its own (so its
# settings file lands there), starts it, types the nine fields and an
# explanation with xdotool, presses Enter (作成), saves from the preview window
# with its 保存 button through the save dialog, closes the program with Esc, and
# compares the file with what the Linux bunzora-cli composes from the same
# values, byte for byte; then it checks the settings file beside the program.
set -euo pipefail
prefix=${1:?usage: run.sh PREFIX [--end-to-end] PROGRAM [ARGS...]}
shift

# shellcheck source=wine-env.sh
. "$(dirname "$0")/wine-env.sh" "$prefix"
[ -n "${DISPLAY:-}" ] || { echo "run.sh: no DISPLAY (run it through on-xvfb.sh)" >&2; exit 2; }

if [ ! -d "$prefix/drive_c/windows" ]; then
  mkdir -p "$(dirname "$prefix")"
  "$wine" wineboot --init >/dev/null 2>&1 || true
  "$server" -w
fi
trap '"$server" -k 2>/dev/null || true' EXIT

if [ "${1:-}" != --end-to-end ]; then
  program=$1
  shift
  cd "$(dirname "$program")"
  "$wine" "$program" "$@"
  exit
fi

shift
exe=$1
cli=$2
work=$(mktemp -d)
trap '"$server" -k 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir -p "$work/Bunzora"
cp "$exe" "$work/Bunzora/bunzora.exe"
cd "$work"
"$wine" "$work/Bunzora/bunzora.exe" >"$work/bunzora.log" 2>&1 &

window=$(window_named '^Bunzora$')
[ -n "$window" ] || { echo "bunzora.exe showed no window" >&2; cat "$work/bunzora.log" >&2; exit 1; }
sleep 1
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

# The first field has the focus; Tab moves through the nine fields and on to
# the explanation, as the Tab order says.
values=(Tool 1.10 Taro "Text tool" "Windows 11" 2026/12/14 "Unzip it" Freeware "MinGW-w64")
for v in "${values[@]}"; do
  xdotool type --delay 20 "$v"
  xdotool key Tab
done
xdotool type --delay 20 "Hello from Wine"
xdotool key Return
xdotool type --delay 20 "Second line"
# Back to a field, where Enter presses 作成.
xdotool key shift+Tab
xdotool key Return

preview=$(window_named '^(Preview|プレビュー)$' 100)
[ -n "$preview" ] || { echo "作成 showed no preview window" >&2; exit 1; }
sleep 0.5
# 保存 at (8, 316), 73 x 21, in the preview window's client area, which is the
# whole window here (no window manager, no frame).
xdotool mousemove --window "$preview" 40 326 click 1
dialog=$(window_named '名前を付けて保存' 100)
[ -n "$dialog" ] || { echo "保存 showed no save dialog" >&2; exit 1; }
xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
sleep 0.5
# The name field has the focus with "Readme.txt" selected.
xdotool key ctrl+a
xdotool type --delay 20 'Z:'"${work//\//\\}"'\Readme.txt'
xdotool key Return
for _ in $(seq 100); do
  [ -s "$work/Readme.txt" ] && break
  sleep 0.1
done
[ -s "$work/Readme.txt" ] || { echo "the save wrote no file" >&2; exit 1; }

# Esc in a field of the main window ends the program, storing fields 3, 7, 9:
# a click into the first field (its window holds the menu bar, then the
# fields from 4 pixels down), then Esc.
xdotool mousemove --window "$window" 200 34 click 1
sleep 0.5
xdotool key Escape
for _ in $(seq 100); do
  pgrep -f 'Bunzora\\bunzora.exe|Bunzora/bunzora.exe' >/dev/null || break
  sleep 0.1
done

printf 'Hello from Wine\nSecond line' >"$work/explanation.txt"
"$cli" compose --name "${values[0]}" --software-version "${values[1]}" --copyright "${values[2]}" \
  --purpose "${values[3]}" --environment "${values[4]}" --updated "${values[5]}" \
  --extraction "${values[6]}" --kind "${values[7]}" --development "${values[8]}" \
  --explanation "$work/explanation.txt" -o "$work/expected.txt"
if ! cmp "$work/Readme.txt" "$work/expected.txt"; then
  echo "bunzora.exe saved other bytes than the Linux program composes:" >&2
  od -c "$work/Readme.txt" | head -n 20 >&2
  exit 1
fi
ini=$work/Bunzora/bunzora.ini
[ -f "$ini" ] || { echo "no settings file beside bunzora.exe" >&2; ls -la "$work/Bunzora" >&2; exit 1; }
grep -q 'cyosaku=Taro' "$ini" || { echo "the settings file lacks the copyright holder:" >&2; cat "$ini" >&2; exit 1; }
echo "end to end: bunzora.exe saved the same $(wc -c <"$work/Readme.txt") bytes as the Linux program"
