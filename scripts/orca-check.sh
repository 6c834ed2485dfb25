#!/usr/bin/env bash
# What the Orca screen reader says while an author works in Bunzora by keys
# alone: a person runs this once on a machine with Orca, to hear the program
# as a blind author does, and reads the transcript it prints.
#
#   scripts/orca-check.sh [PATH/TO/bunzora] [OPENS]
#
# Everything runs private and headless: an X server (Xvfb) with openbox, a
# session bus with the accessibility bus switched on, Orca with its speech
# sent to a silent sound device (its debug log records every utterance), and
# a copy of the program in a scratch home. Keys go in through xdotool. The
# walk: type, 作成, an insertion button by Space, Ctrl+L, the field limit,
# save through the dialog, quit with Esc keeping a draft, start again (the
# waiting draft), restore it, open a UTF-8 readme (the question), then OPENS
# (default 10) opens through the file dialog, each followed by Tab: after
# each, Orca must still speak the field the focus reaches. Prints every step
# with what Orca said; exits 1 when an open left Orca silent, 77 when a tool
# is missing. Slow (about two minutes): not part of ./test.
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
program=$(readlink -f "${1:-$here/build/bunzora}")
opens=${2:-10}
skip() { echo "SKIP: $*" >&2; exit 77; }
for tool in orca Xvfb openbox xdotool dbus-run-session gdbus iconv; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (apt-get install orca xvfb openbox xdotool)"
done
[ -x "$program" ] || skip "no program at $program (build it first)"
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || skip "python3-pyatspi is not installed"

# ---- outside: a scratch home, an X server, a session bus ---------------------
if [ -z "${BUNZORA_ORCA_SESSION:-}" ]; then
  scratch=$(mktemp -d)
  xvfb_pid=
  trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
  export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime XDG_CONFIG_HOME=$scratch/home/.config \
    XDG_DATA_HOME=$scratch/home/.local/share XDG_CACHE_HOME=$scratch/home/.cache
  mkdir -p "$HOME/bin" "$XDG_CONFIG_HOME/speech-dispatcher" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
  # Speech goes to ALSA's null device: heard by nobody, logged by Orca.
  printf 'pcm.!default { type null }\n' >"$HOME/.asoundrc"
  printf 'AudioOutputMethod "alsa"\nDefaultModule espeak-ng\n' >"$XDG_CONFIG_HOME/speech-dispatcher/speechd.conf"
  cp "$program" "$HOME/bin/bunzora"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$scratch/display" 2>"$scratch/xvfb.log" &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
  [ -s "$scratch/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$scratch/display")"
  unset WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
  BUNZORA_ORCA_SESSION=$scratch timeout 600 dbus-run-session -- bash "$0" "$HOME/bin/bunzora" "$opens"
  exit $?
fi

# ---- inside the session --------------------------------------------------------
scratch=$BUNZORA_ORCA_SESSION
log=$scratch/orca.log
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  pkill -u "$(id -u)" -f "speech-dispatcher.*$XDG_RUNTIME_DIR" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
  --method org.freedesktop.DBus.Properties.Set org.a11y.Status IsEnabled "<true>" >/dev/null ||
  skip "the accessibility bus (at-spi2-core) cannot start"
openbox >"$scratch/openbox.log" 2>&1 &
pids+=($!)
orca --replace --debug-file "$log" >"$scratch/orca.out" 2>&1 &
pids+=($!)
for _ in $(seq 300); do grep -q "SPEECH OUTPUT" "$log" 2>/dev/null && break; sleep 0.1; done
grep -q "SPEECH OUTPUT" "$log" 2>/dev/null || { echo "Orca did not speak: $(tail -n3 "$scratch/orca.out")" >&2; exit 1; }

spoken=0
# What Orca has said since the last call, one utterance a line (into the
# file "$scratch/said", so that the count is kept in this shell).
said() {
  grep "SPEECH OUTPUT" "$log" | tail -n +$((spoken + 1)) |
    sed "s/^[0-9:.]* - SPEECH OUTPUT: //; s/{'established.*//" >"$scratch/said"
  spoken=$((spoken + $(grep -c "" <"$scratch/said")))
}
# send KEYS...: each a key, "type:TEXT" to type, or "wait:S" to wait.
send() {
  local k
  for k in "$@"; do
    case "$k" in
      type:*) xdotool type --delay 60 "${k#type:}" ;;
      wait:*) sleep "${k#wait:}" ;;
      *) xdotool key "$k" ;;
    esac
  done
}
# step TITLE KEYS...: sends the keys half a second apart, then prints what
# Orca said.
step() {
  local title=$1 k
  shift
  for k in "$@"; do
    send "$k"
    sleep 0.5
  done
  sleep 1.5
  echo "== $title"
  said
  sed 's/^/   /' "$scratch/said"
}
start() {
  (cd "$HOME" && LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb "$HOME/bin/bunzora" >>"$scratch/program.log" 2>&1 &)
  for _ in $(seq 100); do xdotool search --onlyvisible --name '^Bunzora$' >/dev/null 2>&1 && break; sleep 0.1; done
  sleep 3
}
program_pid() { pgrep -u "$(id -u)" -f "^$HOME/bin/bunzora" | head -n1; }

said >/dev/null
start
step "start" wait:0
step "type past the software name's 46 bytes" type:aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
step "Tab" Tab
step "create (Enter), then type on" Return type:abc
step "Tab to the first insertion button, Space" Tab space
step "Ctrl+L (separator)" ctrl+l
step "to the preview (Alt+Tab)" alt+Tab
step "save (Ctrl+S), type a name, Enter" ctrl+s wait:1 type:made.txt Return wait:1
# Esc does nothing in the explanation box: it quits from a field.
step "back to the main window (Alt+Tab), type, to field 9 (Shift+Tab), Esc quits keeping a draft" \
  alt+Tab type:x shift+Tab Escape wait:1
for _ in $(seq 50); do [ -z "$(program_pid)" ] && break; sleep 0.1; done
if [ -n "$(program_pid)" ]; then
  echo "   (the program did not end; stopped)"
  kill "$(program_pid)"
  sleep 1
fi
start
step "start again: the waiting draft" wait:1
step "File menu, 前回の内容, the first draft" alt+f wait:0.5 r wait:0.5 Return wait:1
# The readme saved above, as a UTF-8 editor would have kept it.
iconv -f SHIFT_JIS -t UTF-8 "$HOME/made.txt" >"$HOME/utf8.txt"
step "open a UTF-8 file (Ctrl+O), answer はい (Y)" ctrl+o wait:1 type:utf8.txt Return wait:1.5 y wait:1

# Each open through the dialog, then Tab: Orca must name the control the
# focus reaches (what it says of the typing itself is left out).
silent=0
for i in $(seq "$opens"); do
  send ctrl+o wait:1.5 type:made.txt Return wait:2 Tab wait:1.5
  echo "== open $i of $opens through the dialog, then Tab"
  said
  heard=$(grep -E "notification|frame|dialog| text\.| push button\." "$scratch/said")
  echo "$heard" | sed 's/^/   /'
  if ! echo "$heard" | tail -n 1 | grep -qE " text\.| push button\."; then
    silent=$((silent + 1))
    echo "   (silent: Orca named no control after the dialog; Alt+Tab twice)"
    xdotool key alt+Tab
    sleep 0.7
    xdotool key alt+Tab
    sleep 1
    said >/dev/null
  fi
done
step "quit (Esc)" Escape
echo "opens after which Orca went silent: $silent of $opens"
[ "$silent" -eq 0 ]
