#!/usr/bin/env bash
# Builds the Windows programs, bunzora.exe (the windows, against a static Qt
# for Windows) and bunzora-cli.exe, with MinGW-w64 into the given folder
# (default build-windows/), after building that Qt once into its cache
# (scripts/build-qt-windows.sh: 12 to 18 minutes on two cores the first time).
#
#   scripts/build-windows.sh [BUILD_DIR [CMAKE_ARGS...]]
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh --windows
prefix=$(./scripts/build-qt-windows.sh | tail -n 1)
builddir=${1:-build-windows}
shift || true
cmake -S . -B "$builddir" \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/lib/cmake/Qt6/qt.toolchain.cmake" \
  -DQT_CHAINLOAD_TOOLCHAIN_FILE="$PWD/cmake/toolchain-mingw64.cmake" \
  -DCMAKE_PREFIX_PATH="$prefix" \
  -DBUNZORA_WITHOUT_QT=OFF -DCMAKE_BUILD_TYPE=Release "$@"
echo "Building the Windows programs in $builddir/..."
cmake --build "$builddir" --parallel "$(nproc)"
