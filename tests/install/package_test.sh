#!/usr/bin/env bash
# Makes the .deb and the .tar.gz from the build with CPack, checks the .deb
# with dpkg-deb and lintian (any error, warning or info tag fails) and its
# metainfo with appstreamcli, checks the archive's portable folder, unpacks the .deb into a scratch root and runs
# the program from there: as a user who cannot write its folder, under Xvfb
# with openbox, until its main window shows; then closes it with Esc and
# checks that it stored its settings in a scratch XDG_CONFIG_HOME.
#
#   package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
scratch=$(mktemp -d)
pids=()
cleanup() {
  local p
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=jp.example.bunzora

# ---- the packages -------------------------------------------------------------
cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(echo "$scratch"/out/bunzora_*_amd64.deb)
# Named like the .deb: the version and the Debian architecture.
version=$(basename "$deb" | cut -d_ -f2)
tgz=$scratch/out/bunzora-$version-amd64.tar.gz
[ -f "$deb" ] || fail "no .deb"
[ -f "$tgz" ] || fail "no .tar.gz"

info=$(dpkg-deb --info "$deb")
echo "$info"
grep -q '^ Package: bunzora$' <<<"$info" || fail "package name"
# Dependencies found by dpkg-shlibdeps, besides the font.
for dep in libqt6widgets6 libqt6gui6 libqt6core6 libjpeg62-turbo libc6 fonts-ipafont-gothic; do
  grep -q "^ Depends:.*\b$dep\b" <<<"$info" || fail "Depends lacks $dep"
done
for rec in qt6-wayland xdg-utils; do
  grep -q "^ Recommends:.*\b$rec\b" <<<"$info" || fail "Recommends lacks $rec"
done

contents=$(dpkg-deb --contents "$deb" | awk '{print $1, $6}')
for f in usr/bin/bunzora usr/bin/bunzora-cli usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml \
  usr/share/help/ja/bunzora/guide.html usr/share/doc/bunzora/copyright usr/share/doc/bunzora/changelog.gz \
  usr/share/doc/bunzora/LICENSE usr/share/doc/bunzora/README.md usr/share/doc/bunzora/cli/README.md \
  usr/share/man/man1/{bunzora,bunzora-cli}.1.gz usr/share/man/ja/man1/{bunzora,bunzora-cli}.1.gz \
  usr/share/bash-completion/completions/bunzora-cli \
  usr/share/icons/hicolor/scalable/apps/$id.svg usr/share/icons/hicolor/{16x16,32x32,48x48,64x64,128x128,256x256}/apps/$id.png; do
  grep -q " \./$f\$" <<<"$contents" || fail "the .deb lacks $f"
done
grep -q '^-rwxr-xr-x \./usr/bin/bunzora$' <<<"$contents" || fail "usr/bin/bunzora mode"

# Errors, warnings and info tags (-I) all fail; pedantic and experimental
# tags are not asked for.
lintian -I --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
echo "lintian:"
cat "$scratch/lintian.log"
if grep -qE '^[EWI]: ' "$scratch/lintian.log"; then fail "lintian reports tags"; fi

listing=$(tar tzf "$tgz" | grep -v '/$' | LC_ALL=C sort)
top=$(basename "$tgz" .tar.gz)
expected=$(printf "$top/%s\n" LICENSE README.md bunzora bunzora-cli bunzora.png cli/README.md guide.html \
  man/ja/man1/bunzora-cli.1 man/ja/man1/bunzora.1 man/man1/bunzora-cli.1 man/man1/bunzora.1 \
  pictures/about-window.png pictures/file-menu.png pictures/main-window.png pictures/preview-window.png)
[ "$listing" = "$expected" ] || fail "the .tar.gz holds:"$'\n'"$(diff <(echo "$expected") <(echo "$listing"))"

# ---- the unpacked program ------------------------------------------------------
root=$scratch/root
dpkg-deb -x "$deb" "$root"
appstreamcli validate --pedantic --no-net "$root/usr/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate --pedantic"
# The about window finds the guide and its pictures where it looks.
[ -f "$root/usr/share/bunzora/guide.html" ] && [ -f "$root/usr/share/bunzora/pictures/about-window.png" ] ||
  fail "the guide is not reachable from usr/share/bunzora"
# The programs are stripped of the compiler's notes too.
for program in bunzora bunzora-cli; do
  ! readelf -S "$root/usr/bin/$program" | grep -q '\.comment' || fail "$program keeps a .comment section"
done
mkdir -p "$scratch/config" "$scratch/home"
chmod 755 "$scratch"
chmod 777 "$scratch/config" "$scratch/home"

asUser=()
if [ "$(id -u)" -eq 0 ]; then
  # Root may write anywhere; run as nobody, to whom usr/bin is read-only.
  asUser=(setpriv --reuid=65534 --regid=65534 --clear-groups)
else
  chmod a-w "$root/usr/bin"
fi

exec 3>"$scratch/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$scratch/xvfb.log" 2>&1 &
pids+=($!)
exec 3>&-
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || fail "Xvfb did not start"
export DISPLAY=:$(head -n1 "$scratch/display")
# The program starts once openbox manages the screen (openbox runs its
# --startup command then), as on a desktop: a window mapped while the window
# manager is still starting may be left unmapped.
openbox --sm-disable --startup "touch $scratch/wm-ready" >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 300); do [ -e "$scratch/wm-ready" ] && break; sleep 0.1; done
[ -e "$scratch/wm-ready" ] || fail "openbox did not start"

env -u WAYLAND_DISPLAY HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" QT_QPA_PLATFORM=xcb \
  "${asUser[@]}" "$root/usr/bin/bunzora" >"$scratch/program.log" 2>&1 &
program=$!
pids+=($program)

# Generous: the machine may be busy with other builds and tests.
window=
for _ in $(seq 600); do
  window=$(xdotool search --onlyvisible --name '^Bunzora$' 2>/dev/null | head -n1) && [ -n "$window" ] && break
  kill -0 "$program" 2>/dev/null || break
  sleep 0.5
done
if [ -z "$window" ]; then
  cat "$scratch/program.log" "$scratch/xvfb.log"
  kill -0 "$program" 2>/dev/null && echo "the program is still running" || echo "the program has ended"
  for w in $(xdotool search --name '^Bunzora$' || true); do
    echo "window $w:"; xwininfo -id "$w" | grep -E 'Map State|geometry' || true
  done
  if kill -0 "$program" 2>/dev/null && command -v gdb >/dev/null; then
    gdb -batch -p "$program" -ex 'thread apply all bt' 2>/dev/null | grep -E '^#|^Thread' | head -n 60
  fi
  fail "the main window did not show"
fi
echo "the main window shows (X window $window)"
# Esc to the main window. On a busy machine the window found first may be
# gone by the time the key is sent (an X BadWindow): find it again and retry.
for attempt in 1 2 3; do
  if xdotool windowactivate --sync "$window" && xdotool key --window "$window" Escape; then
    for _ in $(seq 600); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
    break
  fi
  echo "attempt $attempt: the key did not reach X window $window"
  kill -0 "$program" 2>/dev/null || { echo "the program has ended"; cat "$scratch/program.log"; break; }
  sleep 1
  window=$(xdotool search --onlyvisible --name '^Bunzora$' 2>/dev/null | head -n1) || true
  [ -n "$window" ] || break
done
if kill -0 "$program" 2>/dev/null; then
  cat "$scratch/program.log"
  fail "the program did not end on Esc"
fi
wait "$program" || fail "the program ended with status $?"

ini=$scratch/config/bunzora/bunzora.ini
[ -f "$ini" ] || { cat "$scratch/program.log"; fail "no settings stored in XDG_CONFIG_HOME"; }
[ "$(od -An -c "$ini" | tr -s ' \n' ' ')" = "$(printf '[syoki]\r\ncyosaku=\r\nkaitou=\r\nkaihatu=\r\n' | od -An -c | tr -s ' \n' ' ')" ] ||
  fail "the stored settings: $(od -c "$ini")"
[ ! -e "$root/usr/bin/bunzora.ini" ] || fail "a settings file beside the installed program"
echo "the unpacked program showed its window and stored its settings in XDG_CONFIG_HOME"
