#!/usr/bin/env bash
# Redraws the desktop icons in this folder with the makeicons tool (built in
# the given build folder, default build/), and the Windows icon bunzora.ico
# from them. Commit the result.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
cmake --build "$build" --target makeicons
QT_QPA_PLATFORM=offscreen "$build/resources/desktop/makeicons" "$here"
python3 "$here/makeico.py"
