#!/usr/bin/env bash
# Runs a command on a private X server (Xvfb), optionally under the openbox
# window manager, and removes both again however the command ends.
#
#   on-xvfb.sh [--wm] COMMAND [ARGS...]
#
# The display number is whatever Xvfb picks (-displayfd), so several runs can
# share the machine. Exits 77 (a skipped test for CTest) when Xvfb or openbox
# is not installed; otherwise with the command's own exit status.
set -uo pipefail

wm=0
if [ "${1:-}" = "--wm" ]; then
  wm=1
  shift
fi
[ $# -gt 0 ] || { echo "usage: $0 [--wm] COMMAND [ARGS...]" >&2; exit 2; }

command -v Xvfb >/dev/null || { echo "Xvfb is not installed" >&2; exit 77; }
if ((wm)); then
  command -v openbox >/dev/null || { echo "openbox is not installed" >&2; exit 77; }
fi

work=$(mktemp -d)
xvfb_pid=
wm_pid=
cleanup() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null && wait "$wm_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM HUP

# waits up to 10 s for a condition
wait_for() {
  for _ in $(seq 100); do
    eval "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Xvfb writes its display number to fd 3 once it accepts connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_for '[ -n "$(head -n1 "$work/display" 2>/dev/null)" ]'; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$(head -n1 "$work/display")"
unset WAYLAND_DISPLAY

if ((wm)); then
  # openbox runs its --startup command once it manages the screen.
  openbox --sm-disable --startup "touch $work/wm-ready" \
    >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  if ! wait_for '[ -e "$work/wm-ready" ]'; then
    echo "openbox did not start:" >&2
    cat "$work/openbox.log" >&2
    exit 1
  fi
fi

"$@"
