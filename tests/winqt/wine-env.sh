# Sourced by the scripts that run the Windows programs under Wine on a private
# X server (tests/winqt/run.sh, installer_test.sh, bench/wine_startup.sh):
# the Wine prefix ($1 of the sourcing, or WINEPREFIX already set) without
# debug output or download prompts, the Japanese locale whose code page (932)
# Wine takes, the loader and server, and a wait for a window.
export WINEPREFIX=${1:-$WINEPREFIX} WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Qt picks its windows platform; the Linux tests' offscreen setting is not for it.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
export LANG=ja_JP.UTF-8 LC_ALL=ja_JP.UTF-8
wine=${BUNZORA_WINE:-$(command -v wine64 || command -v /usr/lib/wine/wine64 || command -v wine)}
server=$(command -v wineserver || command -v /usr/lib/wine/wineserver64 || echo wineserver)

# Prints the id of the first visible window whose title matches the regular
# expression, waiting up to 30 s (or the given tenths of a second) for one;
# prints nothing when none came.
window_named() {
  local id=
  for _ in $(seq "${2:-300}"); do
    id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
