# Sourced (bash) by the tests that type Japanese through fcitx5 and Mozc,
# on X11 (tests/ime/fcitx5_test.sh) and on the Wayland compositors
# (tests/wayland/on-compositor.sh --mozc): what they need installed,
# fcitx5's profile with Mozc, the run as nobody that Mozc's server asks for
# (it refuses to run as root), and the stop of the server Mozc detaches.
# Every script that sources it sits one folder below tests/, and finds it as
# "$(dirname "$0")/../ime/mozc-session.sh".

# Says why fcitx5 with Mozc cannot run here, on stdout, and returns 1; or
# returns 0 and says nothing.
mozc_missing() {
  local tool
  for tool in fcitx5 fcitx5-remote setpriv; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; return 1; }
  done
  ls /usr/lib/*/fcitx5/*mozc*.so >/dev/null 2>&1 || { echo "fcitx5-mozc is not installed"; return 1; }
  ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so >/dev/null 2>&1 || {
    echo "Qt's fcitx module (fcitx5-frontend-qt6) is not installed"
    return 1
  }
  return 0
}

# Writes fcitx5's profile into CONFIG_HOME/fcitx5: the US keyboard and Mozc,
# so fcitx5's state is 1 (off: keyboard-us) or 2 (on: Mozc).
mozc_write_profile() { # CONFIG_HOME
  mkdir -p "$1/fcitx5"
  cat >"$1/fcitx5/profile" <<'EOF'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=mozc

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=mozc
Layout=

[GroupOrder]
0=Default
EOF
}

# Runs SCRIPT again with ARGS as nobody (uid 65534), with HOME a scratch
# folder of its own and BUNZORA_AS_NOBODY=1, and returns its status; the
# scratch folder is removed after, or when the caller exits (the caller
# exits right after, so its EXIT trap is this one's). SCRIPT, this file and
# PROGRAM are copied into it, since the checkout may sit in a folder only
# root can enter; an argument that is PROGRAM's path is given as its copy's.
mozc_run_as_nobody() { # SCRIPT PROGRAM [ARGS...]
  local script=$1 program=$2 status arg args=()
  shift 2
  mozc_scratch=$(mktemp -d) || return 1
  trap 'rm -rf "$mozc_scratch"' EXIT
  local scratch=$mozc_scratch
  chmod 755 "$scratch"
  local folder
  folder=$(basename "$(dirname "$(readlink -f "$script")")")
  mkdir -p "$scratch/tests/$folder" "$scratch/tests/ime" "$scratch/home/bin"
  cp "$script" "$scratch/tests/$folder/" &&
    cp "${BASH_SOURCE[0]}" "$scratch/tests/ime/" &&
    cp "$program" "$scratch/home/bin/" || { rm -rf "$scratch"; return 1; }
  local copy
  copy="$scratch/home/bin/$(basename "$program")"
  for arg in "$@"; do
    if [ "$arg" = "$program" ]; then args+=("$copy"); else args+=("$arg"); fi
  done
  chown -R 65534:65534 "$scratch/home"
  BUNZORA_AS_NOBODY=1 HOME="$scratch/home" setpriv --reuid=65534 --regid=65534 --clear-groups \
    bash "$scratch/tests/$folder/$(basename "$script")" "${args[@]}"
  status=$?
  rm -rf "$scratch"
  trap - EXIT
  return "$status"
}

# Stops the Mozc server that fcitx5's Mozc started for this HOME: it detaches
# from fcitx5, so it outlives it otherwise. Another HOME's server is left
# alone. Waits up to 2 s for it to end, so nothing writes into HOME after.
mozc_stop_server() {
  local p ours=()
  for p in $(pgrep -u "$(id -u)" -x mozc_server); do
    tr '\0' '\n' 2>/dev/null <"/proc/$p/environ" | grep -qx "HOME=$HOME" && ours+=("$p")
  done
  ((${#ours[@]})) || return 0
  kill "${ours[@]}" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "${ours[@]}" 2>/dev/null || return 0
    sleep 0.1
  done
}
