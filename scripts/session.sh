# Checks of the desktop session that ./run makes before it starts Bunzora.
# Sourced, so that the display check can adjust the environment.

# The Qt plugin folder of this machine.
bunzora_qt_plugins() {
  local d
  for d in /usr/lib/*/qt6/plugins; do
    [ -d "$d" ] && { echo "$d"; return; }
  done
}

# Makes sure Qt gets a display it can use. A WAYLAND_DISPLAY is used only when
# its socket exists and Qt's Wayland plugin is installed; otherwise the X
# display is used when there is one. Returns 1, with a message, when there is
# no usable display.
bunzora_check_display() {
  if [ -n "${QT_QPA_PLATFORM:-}" ]; then
    return 0 # chosen by the user
  fi
  if [ -n "${WAYLAND_DISPLAY:-}" ]; then
    local socket=$WAYLAND_DISPLAY problem=""
    if [ "${socket#/}" = "$socket" ]; then
      socket=${XDG_RUNTIME_DIR:-}/$WAYLAND_DISPLAY
      [ -n "${XDG_RUNTIME_DIR:-}" ] || socket=""
    fi
    if [ -z "$socket" ] || [ ! -S "$socket" ]; then
      problem="WAYLAND_DISPLAY=$WAYLAND_DISPLAY names no Wayland socket${socket:+ ($socket)}"
    elif ! ls "$(bunzora_qt_plugins)"/platforms/libqwayland-*.so >/dev/null 2>&1; then
      problem="Qt's Wayland plugin is missing (Debian package qt6-wayland)"
    fi
    if [ -z "$problem" ]; then
      return 0
    fi
    if [ -n "${DISPLAY:-}" ]; then
      echo "$problem; using the X display $DISPLAY instead." >&2
      unset WAYLAND_DISPLAY
      export QT_QPA_PLATFORM=xcb
      return 0
    fi
    echo "Bunzora cannot start: $problem, and no X display is set (DISPLAY is empty)." >&2
    return 1
  fi
  if [ -z "${DISPLAY:-}" ]; then
    echo "Bunzora needs a graphical display, and none is set (DISPLAY and WAYLAND_DISPLAY are empty)." >&2
    return 1
  fi
}

# Prints one line when fcitx5 runs but its Qt 6 module is not installed, so
# Japanese could not be typed into Bunzora.
bunzora_input_method_hint() {
  if grep -qx fcitx5 /proc/[0-9]*/comm 2>/dev/null &&
    ! dpkg-query -W -f='${Status}' fcitx5-frontend-qt6 2>/dev/null | grep -q "install ok installed"; then
    echo "fcitx5 is running, but Qt 6 programs cannot use it: install the Debian package fcitx5-frontend-qt6 to type Japanese in Bunzora." >&2
  fi
  return 0
}
