#!/usr/bin/env bash
# The checks ./run makes before it starts the program (scripts/session.sh):
# which display it accepts, and the one-line input-method hint.
#
#   session_test.sh PATH/TO/session.sh
set -euo pipefail
session=$1
scratch=$(mktemp -d)
sleeper=
trap '[ -n "$sleeper" ] && kill "$sleeper" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A real Unix socket standing in for a Wayland compositor's.
perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0], Listen => 1) or die $!' \
  "$scratch/wayland-7"
touch "$scratch/not-a-socket"

# Runs the display check in a clean environment; prints the status, then
# what Qt would be given, then the message.
check() {
  env -i PATH="$PATH" XDG_RUNTIME_DIR="$scratch" "$@" bash -c '
    . "$0"
    bunzora_check_display 2>msg && rc=0 || rc=$?
    echo "$rc|${WAYLAND_DISPLAY:-}|${DISPLAY:-}|${QT_QPA_PLATFORM:-}|$(cat msg)"' "$session"
}

expect() { # name, expected "rc|WAYLAND_DISPLAY|DISPLAY|QT_QPA_PLATFORM", message pattern, env...
  local name=$1 want=$2 pattern=$3
  shift 3
  local got
  got=$(cd "$scratch" && check "$@")
  [[ ${got%|*} == "$want" ]] || fail "$name: got '$got', want '$want'"
  [[ ${got##*|} == $pattern ]] || fail "$name: message '${got##*|}' does not match '$pattern'"
}

expect "no display at all" "1|||" "*needs a graphical display*"
expect "X only" "0||:5|" "" DISPLAY=:5
expect "a working Wayland socket" "0|wayland-7||" "" WAYLAND_DISPLAY=wayland-7
expect "a working Wayland socket by path" "0|$scratch/wayland-7||" "" WAYLAND_DISPLAY="$scratch/wayland-7"
expect "a Wayland name with no socket, no X" "1|wayland-9||" "*WAYLAND_DISPLAY=wayland-9 names no Wayland socket*" \
  WAYLAND_DISPLAY=wayland-9
expect "a Wayland name with no socket, X there" "0||:5|xcb" "*names no Wayland socket*using the X display :5*" \
  WAYLAND_DISPLAY=wayland-9 DISPLAY=:5
expect "a Wayland socket that is a plain file" "1|not-a-socket||" "*names no Wayland socket*" \
  WAYLAND_DISPLAY=not-a-socket
expect "a platform chosen by the user" "0|wayland-9||offscreen" "" WAYLAND_DISPLAY=wayland-9 QT_QPA_PLATFORM=offscreen

# The input-method hint: nothing without fcitx5; with a process named fcitx5
# one line naming the package, unless the package is installed.
hint() { bash -c '. "$0"; bunzora_input_method_hint 2>&1' "$session"; }
[ -z "$(hint)" ] || grep -qx fcitx5 /proc/[0-9]*/comm || fail "hint without fcitx5: $(hint)"
cp "$(command -v sleep)" "$scratch/fcitx5"
"$scratch/fcitx5" 60 &
sleeper=$!
if dpkg-query -W -f='${Status}' fcitx5-frontend-qt6 2>/dev/null | grep -q "install ok installed"; then
  [ -z "$(hint)" ] || fail "hint with the module installed: $(hint)"
else
  out=$(hint)
  [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] || fail "hint is not one line: $out"
  [[ $out == *fcitx5-frontend-qt6* ]] || fail "hint names no package: $out"
fi
echo "display and input-method checks as expected"
