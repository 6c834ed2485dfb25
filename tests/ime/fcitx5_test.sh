#!/usr/bin/env bash
# The input method switched on entry, with the real fcitx5 and Mozc: on a
# private X server (Xvfb) and D-Bus session, fcitx5 runs with the profile
# keyboard-us + mozc, and Bunzora with Qt's fcitx module. Every field and the
# explanation box is entered from the input method off and from on (by Tab, by
# a click and by Shift+Tab), and fcitx5-remote must then say what the field
# table asks: 2 (on) for fields 1, 3, 4, 7, 8, 9 and the explanation, 1 (off)
# for fields 2, 5 and 6. Then 28 kana typed through Mozc and committed into
# field 9 keep their first 23 (46 bytes).
#
#   fcitx5_test.sh PATH/TO/bunzora
#
# Mozc's server refuses to run as root: as root the test runs itself again as
# nobody (tests/ime/mozc-session.sh). Exits 77 (skipped) when fcitx5, Mozc,
# Qt's fcitx module, Xvfb, xdotool or dbus-run-session are missing.
set -uo pipefail

program=$(readlink -f "$1")
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

. "$(dirname "$0")/../ime/mozc-session.sh"
missing=$(mozc_missing) || skip "$missing"
for tool in Xvfb xdotool dbus-run-session dbus-send iconv timeout; do
  command -v "$tool" >/dev/null || skip "$tool is not installed"
done

# ---- as root: once more as nobody, in a scratch home of its own --------------
if [ "$(id -u)" -eq 0 ] && [ -z "${BUNZORA_AS_NOBODY:-}" ]; then
  mozc_run_as_nobody "$0" "$program" "$program"
  exit $?
fi

# ---- the session: Xvfb, D-Bus, fcitx5 ------------------------------------------
if [ -z "${BUNZORA_IME_TEST_SESSION:-}" ]; then
  home=${HOME:?}
  if [ -z "${BUNZORA_AS_NOBODY:-}" ]; then
    home=$(mktemp -d)
    trap 'rm -rf "$home"' EXIT
  fi
  export HOME=$home XDG_CONFIG_HOME=$home/config XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache \
    XDG_RUNTIME_DIR=$home/runtime
  mkdir -p "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  mozc_write_profile "$XDG_CONFIG_HOME"
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "${home:?}"/{config,data,cache,runtime,bin,*.log,display}' EXIT
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$home/display" 2>"$home/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
  [ -s "$home/display" ] || fail "Xvfb did not start: $(cat "$home/xvfb.log")"
  export DISPLAY=":$(head -n1 "$home/display")"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS QT_IM_MODULES
  BUNZORA_IME_TEST_SESSION=1 timeout 200 dbus-run-session -- bash "$0" "$program"
  exit $?
fi

# ---- inside the session ----------------------------------------------------------
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
  mozc_stop_server
}
trap cleanup EXIT

x() { timeout 10 xdotool "$@"; }
state() { timeout 5 fcitx5-remote 2>/dev/null; }

fcitx5 --disable=wayland >"$HOME/fcitx5.log" 2>&1 &
pids+=($!)
# Asked before fcitx5 owns its name, fcitx5-remote would have the bus start
# another fcitx5 from its service file.
on_bus() {
  timeout 5 dbus-send --session --print-reply --dest=org.freedesktop.DBus / \
    org.freedesktop.DBus.NameHasOwner string:org.fcitx.Fcitx5 2>/dev/null | grep -q 'boolean true'
}
for _ in $(seq 150); do on_bus && break; sleep 0.2; done
on_bus || fail "fcitx5 did not start: $(cat "$HOME/fcitx5.log")"

# A copy of its own, so its settings file goes beside it, into the scratch home.
mkdir -p "$HOME/bin"
[ "$program" = "$HOME/bin/bunzora" ] || cp "$program" "$HOME/bin/bunzora"
QT_IM_MODULE=fcitx QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8 "$HOME/bin/bunzora" >"$HOME/program.log" 2>&1 &
program_pid=$!
pids+=($program_pid)
window=
for _ in $(seq 300); do
  window=$(x search --onlyvisible --name '^Bunzora$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  kill -0 "$program_pid" 2>/dev/null || fail "the program ended: $(cat "$HOME/program.log")"
  sleep 0.2
done
[ -n "$window" ] || fail "the main window did not show"
# Under no window manager the window sits at 0,0 without a frame; the menu bar
# is whatever the window is higher than its 476-pixel client area.
height=$(x getwindowgeometry --shell "$window" | sed -n 's/^HEIGHT=//p')
menu=$((height - 476))

# Waits up to 3 s for fcitx5's state of the focused input context to be $1.
wait_state() {
  local s
  for _ in $(seq 30); do
    s=$(state)
    [ "$s" = "$1" ] && return 0
    sleep 0.1
  done
  echo "$s"
  return 1
}

# The main window comes up with the focus in field 1: on.
got=$(wait_state 2) || fail "field 1 when the program starts: fcitx5-remote says $got, want 2"
echo "ok   Edit1 when the program starts -> 2"

# The controls in Tab order (fields 1..9, the explanation box) and what each
# asks on entry; where a click lands on each.
want=(2 1 2 2 1 1 2 2 2 2)
names=(Edit1 Edit2 Edit3 Edit4 Edit5 Edit6 Edit7 Edit8 Edit9 Memo1)
click_at() { # index
  local i=$1
  if ((i < 9)); then
    x mousemove --sync 200 $((menu + 4 + 28 * i + 10)) click 1
  else
    x mousemove --sync 200 $((menu + 284 + 40)) click 1
  fi
}

# Enters control i by route from the state `from` (1 off, 2 on): the focus is
# first put in a neighbouring field and the state set there (it belongs to the
# window's input context and carries over), then the route is taken.
enter() { # index route from
  local i=$1 route=$2 from=$3
  case $route in
    tab) click_at $(((i + 9) % 10)) ;;
    backtab) click_at $((i + 1)) ;;
    click) click_at $(((i + 1) % 10)) ;;
  esac
  sleep 0.3
  if [ "$from" = 2 ]; then timeout 5 fcitx5-remote -o; else timeout 5 fcitx5-remote -c; fi
  wait_state "$from" >/dev/null || { echo "could not set the state $from before ${names[i]}"; return 1; }
  case $route in
    # Edit1 is reached from the explanation box through the six insertion
    # buttons, which leave the input method alone.
    tab) if ((i == 0)); then x key Tab Tab Tab Tab Tab Tab Tab; else x key Tab; fi ;;
    backtab) x key shift+Tab ;;
    click) click_at "$i" ;;
  esac
  local got
  got=$(wait_state "${want[i]}") && return 0
  echo "FAIL ${names[i]} by $route from $from: fcitx5-remote says $got, want ${want[i]}"
  return 1
}

# Twenty entries: each control from off (1) and from on (2), by Tab, a click
# or Shift+Tab, each route about as often.
routes_from_off=(tab click backtab tab click backtab tab click backtab tab)
routes_from_on=(click backtab tab click backtab tab click backtab tab click)
failures=0
entries=0
for i in "${!names[@]}"; do
  for from in 1 2; do
    if [ "$from" = 1 ]; then route=${routes_from_off[i]}; else route=${routes_from_on[i]}; fi
    entries=$((entries + 1))
    if enter "$i" "$route" "$from"; then
      echo "ok   ${names[i]} by $route from $from -> ${want[i]}"
    else
      failures=$((failures + 1))
    fi
  done
done
echo "$((entries - failures)) of $entries entries leave the state the field asks for"
((failures == 0)) || fail "$failures entries left the wrong state"

# ---- the program's own focus moves and a window activation -------------------------
# Enter in field 2 (off) runs the create command, which gives the focus to the
# explanation box: on.
click_at 1
wait_state 1 >/dev/null || fail "field 2 did not switch the input method off"
x key Return
got=$(wait_state 2) || fail "the create command's move to the explanation box left the state $got, want 2"
echo "ok   the create command's move to the explanation box -> 2"
# The about window opens from field 1, where the author had switched the
# input method off; once it closes the main window is active again, the focus
# back in field 1, and the input method on.
click_at 0
wait_state 2 >/dev/null || fail "field 1 did not switch the input method on"
timeout 5 fcitx5-remote -c
wait_state 1 >/dev/null || fail "could not switch the input method off"
x key alt+v
for _ in $(seq 50); do x search --onlyvisible --name 'バージョン情報' >/dev/null 2>&1 && break; sleep 0.1; done
x search --onlyvisible --name 'バージョン情報' >/dev/null 2>&1 || fail "the about window did not open"
x key Return
got=$(wait_state 2) || fail "field 1 after the about window closed: the state is $got, want 2"
echo "ok   field 1 again once the about window has closed -> 2"

# ---- a Japanese text through Mozc, cut at 46 bytes ---------------------------------
click_at 8
wait_state 2 >/dev/null || fail "field 9 did not switch the input method on"
# 28 kana: あいうえお かきくけこ さしすせそ たちつてと なにぬねの はひふ
x type --delay 30 "aiueokakikukekosasisusesotatitutetonaninunenohahihu"
sleep 0.5
x key Return
sleep 0.5
# The value reaches the settings file as Shift-JIS when the program closes
# (Esc in a field closes it).
timeout 5 fcitx5-remote -c
x key Escape
for _ in $(seq 100); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not close on Esc"
ini=$HOME/bin/bunzora.ini
[ -f "$ini" ] || fail "no settings file was written"
value=$(sed -n 's/^kaihatu=//p' "$ini" | tr -d '\r' | iconv -f SHIFT_JIS -t UTF-8)
expected=あいうえおかきくけこさしすせそたちつてとなにぬねのはひ
expected=${expected:0:23}
[ "$value" = "$expected" ] || fail "field 9 holds '$value', want '$expected'"
bytes=$(sed -n 's/^kaihatu=//p' "$ini" | tr -d '\r\n' | wc -c)
[ "$bytes" = 46 ] || fail "field 9 holds $bytes bytes, want 46"
echo "28 kana committed into field 9 kept 23 (46 bytes)"
