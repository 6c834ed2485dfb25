#!/usr/bin/env bash
# Shared by ./run, ./test and .ci/run: install whatever Debian packages are
# missing, then configure and build into the given folder.
#
#   scripts/setup.sh [--test] BUILD_DIR [CMAKE_ARGS...]
#
# Without --test only the program is built (BUILD_TESTING=OFF) and only its
# packages are installed; with --test the tests, the fuzz replays and their
# packages too. The build prints its progress as it goes.
set -euo pipefail
cd "$(dirname "$0")/.."

testing=OFF
deps=()
if [ "${1:-}" = --test ]; then
  testing=ON
  deps=(--test)
  shift
fi
./scripts/install-deps.sh "${deps[@]}"

builddir=${1:?usage: scripts/setup.sh [--test] BUILD_DIR [CMAKE_ARGS...]}
shift
# ccache (when installed) hashes the paths under this folder relative to it,
# and not the folder a compile runs in: a second clone, or a build folder of
# another name, then reuses what the first one compiled. Debug information
# of such a reused object names the folder that compiled it first.
export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
cmake -S . -B "$builddir" -DBUILD_TESTING="$testing" "$@"
echo "Building in $builddir/ (the first build takes several minutes on two cores)..."
cmake --build "$builddir" --parallel "$(nproc)"
