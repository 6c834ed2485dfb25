#!/usr/bin/env bash
# The program's icon on every window it opens (the main, preview and about
# windows, a file dialog), as the window manager reads it (_NET_WM_ICON), and
# the windows' class as the desktop entry's StartupWMClass names it, so a dock
# ties them to the menu entry. Runs the real program on Xvfb under openbox,
# which gives a window without an icon a generic one of its own.
#
#   icons_test.sh PATH/TO/bunzora PATH/TO/the.desktop
set -uo pipefail
program=$(readlink -f "$1")
desktop=$2
here=$(dirname "$(readlink -f "$0")")
if [ -z "${BUNZORA_ICONS_TEST_INNER:-}" ]; then
  BUNZORA_ICONS_TEST_INNER=1 exec "$here/on-xvfb.sh" --wm bash "$0" "$@"
fi
command -v xprop >/dev/null && command -v xdotool >/dev/null || { echo "xprop or xdotool missing"; exit 77; }

scratch=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
x() { timeout 10 xdotool "$@"; }

# A copy of its own, so its settings file goes into the scratch folder.
cp "$program" "$scratch/bunzora"
HOME=$scratch QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$scratch/bunzora" >"$scratch/log" 2>&1 &
pid=$!

find_window() { # title
  local w
  for _ in $(seq 100); do
    w=$(x search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
icon() { timeout 5 xprop -id "$1" _NET_WM_ICON; }

main=$(find_window '^Bunzora$') || fail "the main window did not show: $(cat "$scratch/log")"
main_icon=$(icon "$main")
[[ $main_icon == *"Icon (16 x 16)"* ]] || fail "the main window has no icon of its own: $main_icon"
class=$(timeout 5 xprop -id "$main" WM_CLASS | sed -n 's/.*", "\(.*\)"$/\1/p')
wanted=$(sed -n 's/^StartupWMClass=//p' "$desktop")
[ -n "$class" ] && [ "$class" = "$wanted" ] ||
  fail "the window class is '$class', the desktop entry's StartupWMClass '$wanted'"
echo "ok   window class $class, as the desktop entry says"

same_icon() { # name, window
  [ "$(icon "$2")" = "$main_icon" ] || fail "the $1 shows another icon than the main window"
  echo "ok   the $1 shows the program's icon"
}

x windowactivate --sync "$main" 2>/dev/null || true
x key Return # the create command: the preview window shows
preview=$(find_window '^プレビュー$') || fail "the preview window did not show"
same_icon "preview window" "$preview"

x windowactivate --sync "$main" 2>/dev/null || true
x key alt+v
about=$(find_window 'バージョン情報') || fail "the about window did not show"
same_icon "about window" "$about"
x key Return
sleep 0.5

x windowactivate --sync "$main" 2>/dev/null || true
x key ctrl+o
dialog=$(x search --sync --onlyvisible --classname bunzora 2>/dev/null | grep -v -x -e "$main" -e "$preview" | head -n1)
for _ in $(seq 50); do
  [ -n "$dialog" ] && break
  sleep 0.1
  dialog=$(x search --onlyvisible --classname bunzora 2>/dev/null | grep -v -x -e "$main" -e "$preview" | head -n1)
done
[ -n "$dialog" ] || fail "the open dialog did not show"
same_icon "open dialog" "$dialog"
x key Escape
