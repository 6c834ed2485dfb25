#!/usr/bin/env bash
# Started with no display, or a display no server answers, the program prints
# one line naming it and ends with status 1 (no abort, no lines about plugins).
#
#   nodisplay_test.sh PATH/TO/bunzora
set -uo pipefail
program=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# An X display number with no server behind it.
n=4090
while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done

check() { # name, expected line, environment...
  local name=$1 want=$2
  shift 2
  env -i PATH="$PATH" HOME="$scratch" XDG_RUNTIME_DIR="$scratch" "$@" timeout 20 "$program" >"$scratch/out" 2>"$scratch/err"
  local rc=$?
  [ "$rc" = 1 ] || fail "$name: exit status $rc, want 1 ($(cat "$scratch/err"))"
  [ ! -s "$scratch/out" ] || fail "$name: printed on stdout: $(cat "$scratch/out")"
  [ "$(cat "$scratch/err")" = "$want" ] || fail "$name: printed '$(cat "$scratch/err")', want '$want'"
  echo "ok   $name: $want"
}

check "no display at all" "bunzora: no display: set DISPLAY or WAYLAND_DISPLAY"
check "an X display no server answers" "bunzora: cannot open display :$n" DISPLAY=":$n"
check "the X platform asked for, no display" "bunzora: no display: set DISPLAY or WAYLAND_DISPLAY" QT_QPA_PLATFORM=xcb
