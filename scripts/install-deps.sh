#!/usr/bin/env bash
# Installs whatever Debian packages are missing (through sudo when not root).
#
#   scripts/install-deps.sh [--test] [--windows] [PACKAGE...]
#
# Without options: what the program needs to build and run (./run). With
# --test: that and what the tests, the fuzz replays, the benchmarks and the
# package checks need (./test, .ci/run, bench/run). With --windows: what the
# Windows programs' build and their tests under Wine need. Extra package
# names may follow.
set -euo pipefail

# To build and run the program.
program_packages=(
  build-essential cmake pkg-config ccache
  scdoc
  qt6-base-dev libgl-dev
  libjpeg62-turbo-dev
  libcli11-dev nlohmann-json3-dev
  fonts-ipafont-gothic
  qt6-qpa-plugins
  qt6-translations-l10n
  qt6-wayland
  # which text input protocols a Wayland compositor offers, asked at start
  libwayland-dev
)

# To build and run the tests, and to make and check the packages.
test_packages=(
  libqt6test6
  libgtest-dev libbenchmark-dev
  xvfb xauth openbox xdotool x11-utils
  # the walk of the main window over the real AT-SPI bus (tests/access)
  at-spi2-core python3-pyatspi
  # the windows on GNOME's and KDE's Wayland compositors, run headless, and
  # KDE's fake-input protocol that sends them keys (tests/wayland)
  mutter kwin-wayland plasma-wayland-protocols
  fcitx5 fcitx5-mozc fcitx5-frontend-qt6 dbus-x11 ibus ibus-mozc
  acl attr
  # file systems in user space that the saves are tried on (tests/settings)
  bindfs fusefat dosfstools
  desktop-file-utils appstream
  dpkg-dev file lintian
  man-db bash-completion
  xdg-utils shared-mime-info libglib2.0-bin
  clang-format
  # the Windows build of the ground floor and bunzora-cli, run under Wine
  g++-mingw-w64-x86-64-posix wine wine64 zip
  # the 32-bit sample programs of the executable reader's tests (tests/exeinfo)
  gcc-mingw-w64-i686-posix
)

# To build the Windows programs (scripts/build-windows.sh): MinGW-w64, the
# tools the Qt for Windows build needs (its source comes through apt-get
# source), the installer compiler, and Wine with Xvfb to test them.
windows_packages=(
  g++-mingw-w64-x86-64-posix dpkg-dev ninja-build
  nsis zip
  wine wine64 xvfb xauth xdotool x11-utils
)

packages=("${program_packages[@]}")
want_japanese_locale=no
if [ "${1:-}" = --test ]; then
  shift
  packages+=("${test_packages[@]}" locales)
  want_japanese_locale=yes
fi
if [ "${1:-}" = --windows ]; then
  shift
  packages+=("${windows_packages[@]}" locales)
  want_japanese_locale=yes
fi
packages+=("$@")

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The tests under Wine run the Windows programs in a Japanese locale, which
# Wine takes from the system's; Debian's locales package holds its source.
if [ "$want_japanese_locale" = yes ] && ! locale -a 2>/dev/null | grep -qix 'ja_JP.utf8'; then
  echo "Making the ja_JP.UTF-8 locale for the tests under Wine"
  sudo=()
  if [ "$(id -u)" -ne 0 ]; then sudo=(sudo); fi
  "${sudo[@]}" localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
fi
