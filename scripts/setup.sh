#!/usr/bin/env bash
# Shared by ./run and ./test: install whatever Debian packages are missing,
# then configure and build into build/ (or the folder given as $1, with extra
# CMake arguments after it).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh

builddir=${1:-build}
shift || true
cmake -S . -B "$builddir" "$@"
cmake --build "$builddir" --parallel "$(nproc)"
