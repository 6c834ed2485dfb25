#!/usr/bin/env bash
# Installs whatever Debian packages the build needs and are missing (through
# sudo when not root). Extra package names may be given as arguments.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev libqt6test6 libgl-dev
  libjpeg62-turbo-dev
  libgtest-dev libbenchmark-dev
  fonts-ipafont-gothic
  qt6-qpa-plugins qt6-translations-l10n
  xvfb openbox
  "$@"
)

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
