#!/usr/bin/env bash
# Runs Windows programs under Wine for the tests, in a prefix of the test run's
# own (never the user's ~/.wine).
#
#   wine.sh PREFIX --create           make a fresh prefix (once per test run)
#   wine.sh PREFIX --stop             stop the prefix's wineserver
#   wine.sh PREFIX PROGRAM [ARGS...]  run PROGRAM in it, with its exit status
#
# BUNZORA_WINE names the loader (wine64); without it, wine64 or wine is used.
set -euo pipefail
prefix=${1:?usage: wine.sh PREFIX --create|--stop|PROGRAM [ARGS...]}
shift
export WINEPREFIX=$prefix WINEDEBUG=-all
# No Mono or Gecko download prompt while the prefix is made; no windows.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
unset DISPLAY WAYLAND_DISPLAY
wine=${BUNZORA_WINE:-}
if [ -z "$wine" ]; then
  wine=$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine)
fi
server=$(command -v wineserver || command -v /usr/lib/wine/wineserver64 || echo wineserver)

case "${1:-}" in
  --create)
    "$server" -k 2>/dev/null || true
    rm -rf "$prefix"
    mkdir -p "$(dirname "$prefix")"
    "$wine" wineboot --init >/dev/null 2>&1 || true
    "$server" -w
    test -d "$prefix/drive_c/windows" || { echo "wine.sh: no prefix made in $prefix" >&2; exit 1; }
    # One server for the whole run, kept for a minute after its last program:
    # with the default three seconds, a program started as the idle server
    # was exiting lost its connection ("recvmsg: Connection reset by peer").
    # Wine's own background programs live as long as the server; started here
    # with no output, so that they hold no test's output open for that minute.
    "$server" -p60 </dev/null >/dev/null 2>&1
    "$wine" wineboot </dev/null >/dev/null 2>&1 || true
    ;;
  --stop)
    "$server" -k 2>/dev/null || true
    ;;
  *)
    exec "$wine" "$@"
    ;;
esac
