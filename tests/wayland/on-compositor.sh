#!/usr/bin/env bash
# Runs a command as a client of a real Wayland compositor started headless
# for it, on a private session bus, and stops both again however the command
# ends.
#
#   on-compositor.sh mutter|kwin [--fcitx5|--mozc] COMMAND [ARGS...]
#
# mutter: GNOME's compositor with one virtual monitor; keys come through its
# remote-desktop D-Bus interface. kwin: KDE's compositor on a virtual
# framebuffer; keys come through its fake-input protocol. The command finds
# the compositor in WAYLAND_DISPLAY and its name in BUNZORA_TEST_COMPOSITOR,
# and runs with the wayland platform. With --fcitx5, the fcitx5 input method
# runs on the same session bus (keyboard layout only; it is reached over
# D-Bus, not as the compositor's input method). With --mozc, fcitx5 runs with
# the US keyboard and Mozc (BUNZORA_TEST_MOZC is set), on kwin as kwin's own
# input method, started by kwin; as root the whole run is made again as
# nobody, since Mozc's server refuses root. HOME is then a folder of the
# run's own, and the Mozc server is stopped with the rest.
# Exits 77 (a skipped test for CTest), with one line saying why, when the
# compositor, the session bus, fcitx5 or Mozc is missing or the compositor
# does not start; otherwise with the command's own status.
set -uo pipefail

compositor=${1:-}
shift || true
case "$compositor" in
  mutter | kwin) ;;
  *) echo "usage: $0 mutter|kwin COMMAND [ARGS...]" >&2; exit 2 ;;
esac
with_fcitx5=0
with_mozc=0
case "${1:-}" in
  --fcitx5) with_fcitx5=1; shift ;;
  --mozc) with_fcitx5=1; with_mozc=1; shift ;;
esac
[ $# -gt 0 ] || { echo "usage: $0 mutter|kwin [--fcitx5|--mozc] COMMAND [ARGS...]" >&2; exit 2; }

skip() { echo "SKIP: $*" >&2; exit 77; }

if ((with_mozc)); then
  . "$(dirname "$0")/../ime/mozc-session.sh"
  missing=$(mozc_missing) || skip "$missing"
  if [ "$(id -u)" -eq 0 ] && [ -z "${BUNZORA_AS_NOBODY:-}" ]; then
    mozc_run_as_nobody "$0" "$1" "$compositor" --mozc "$@"
    exit $?
  fi
fi

if [ -z "${BUNZORA_ON_COMPOSITOR_BUS:-}" ]; then
  command -v dbus-run-session >/dev/null || skip "dbus-run-session is not installed"
  export BUNZORA_ON_COMPOSITOR_BUS=1
  options=()
  ((with_fcitx5)) && options+=(--fcitx5)
  ((with_mozc)) && options=(--mozc)
  exec dbus-run-session -- "$0" "$compositor" "${options[@]}" "$@"
fi

work=$(mktemp -d)
chmod 700 "$work"
compositor_pid=
fcitx5_pid=
cleanup() {
  if [ -n "$fcitx5_pid" ]; then
    kill "$fcitx5_pid" 2>/dev/null
    wait "$fcitx5_pid" 2>/dev/null
  fi
  ((with_mozc)) && mozc_stop_server
  if [ -n "$compositor_pid" ]; then
    kill "$compositor_pid" 2>/dev/null
    wait "$compositor_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' INT TERM HUP

# The compositor's socket in a runtime folder of its own, so several runs can
# share the machine; neither X11 nor a Wayland display of the caller leaks in.
export XDG_RUNTIME_DIR=$work
export WAYLAND_DISPLAY=bunzora-test
# The compositors' and fcitx5's settings and caches stay in it too, not in
# the user's home.
export XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data \
  XDG_STATE_HOME=$work/state
unset DISPLAY
if ((with_mozc)); then
  # Mozc keeps its dictionary and session files under HOME.
  export HOME=$work/home
  mkdir -p "$HOME"
  mozc_write_profile "$XDG_CONFIG_HOME"
  export BUNZORA_TEST_MOZC=1
fi
socket="$work/$WAYLAND_DISPLAY"

case "$compositor" in
  mutter)
    command -v mutter >/dev/null || skip "mutter is not installed"
    mutter --wayland --headless --no-x11 --virtual-monitor 1280x1024 --wayland-display "$WAYLAND_DISPLAY" \
      >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    ;;
  kwin)
    kwin=$(command -v kwin_wayland) || skip "kwin_wayland is not installed"
    # Debian gives kwin_wayland a file capability that a container without
    # it in its bounding set refuses to exec: a plain copy has none.
    if ! "$kwin" --version >/dev/null 2>&1; then
      cp "$kwin" "$work/kwin_wayland" || skip "kwin_wayland cannot run here"
      kwin="$work/kwin_wayland"
    fi
    # Any client may use the fake-input protocol, not only those a desktop
    # entry lists for it.
    # With Mozc, fcitx5 is kwin's input method, started by kwin: the
    # program reaches it through kwin's text input, as on a KDE desktop.
    input_method=()
    ((with_mozc)) && input_method=(--inputmethod "$(command -v fcitx5)")
    KWIN_WAYLAND_NO_PERMISSION_CHECKS=1 "$kwin" --virtual --no-lockscreen --width 1280 --height 1024 \
      --socket "$WAYLAND_DISPLAY" "${input_method[@]}" >"$work/compositor.log" 2>&1 &
    compositor_pid=$!
    ;;
esac

for _ in $(seq 150); do
  [ -S "$socket" ] && break
  if ! kill -0 "$compositor_pid" 2>/dev/null; then
    skip "$compositor did not start: $(tail -n1 "$work/compositor.log")"
  fi
  sleep 0.1
done
[ -S "$socket" ] || skip "$compositor did not open its Wayland socket within 15 s"

if ((with_fcitx5)); then
  command -v fcitx5 >/dev/null || skip "fcitx5 is not installed"
  # A profile of its own: written above with Mozc, or by fcitx5 on its first
  # start.
  if [ "$compositor" != kwin ] || ((!with_mozc)); then
    fcitx5 --disable=wayland,waylandim,x11,xim >"$work/fcitx5.log" 2>&1 &
    fcitx5_pid=$!
  fi
  for _ in $(seq 100); do
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
      --method org.freedesktop.DBus.NameHasOwner org.fcitx.Fcitx5 2>/dev/null | grep -q true && break
    if [ -n "$fcitx5_pid" ] && ! kill -0 "$fcitx5_pid" 2>/dev/null; then
      skip "fcitx5 did not start: $(tail -n1 "$work/fcitx5.log")"
    fi
    sleep 0.1
  done
  export BUNZORA_TEST_FCITX5=1
fi

export BUNZORA_TEST_COMPOSITOR=$compositor
export QT_QPA_PLATFORM=wayland
"$@"
status=$?
if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
  echo "--- $compositor's log:" >&2
  tail -n 30 "$work/compositor.log" >&2
fi
exit "$status"
