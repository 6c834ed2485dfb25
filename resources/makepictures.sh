#!/usr/bin/env bash
# Redraws the program's pictures into resources/pictures/ and the progressive
# JPEG decoder test input into tests/about/data/. Usage:
#   resources/makepictures.sh <configured build folder>
# Commit the files it writes; builds never regenerate them.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: makepictures.sh <configured build folder>}
cmake --build "$build" --target makepictures -j2
mkdir -p "$root/resources/pictures" "$root/tests/about/data"
"$build/resources/makepictures" "$root/resources/pictures" "$root/tests/about/data"
