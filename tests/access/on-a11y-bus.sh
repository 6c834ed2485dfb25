#!/usr/bin/env bash
# Runs a command as it runs under a screen reader: on a private session bus
# whose accessibility bus (at-spi2-core) is switched on, on a private X server
# (on-xvfb.sh), with the xcb platform, so Qt's AT-SPI bridge is active and
# sends its events over the real bus.
#
#   on-a11y-bus.sh COMMAND [ARGS...]
#
# Exits 77 (a skipped test for CTest) when the session bus or the
# accessibility bus cannot start; otherwise with the command's own status.
set -uo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGS...]" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
command -v dbus-run-session >/dev/null || { echo "dbus-run-session is not installed" >&2; exit 77; }
command -v gdbus >/dev/null || { echo "gdbus is not installed" >&2; exit 77; }

export QT_QPA_PLATFORM=xcb
export BUNZORA_A11Y_BUS=1
exec dbus-run-session -- bash -c '
  gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
    --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null 2>&1 ||
    { echo "the accessibility bus (at-spi2-core) cannot start" >&2; exit 77; }
  exec "$0" "$@"' "$here/../gui/on-xvfb.sh" "$@"
