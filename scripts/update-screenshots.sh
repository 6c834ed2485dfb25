#!/usr/bin/env bash
# Renders the pictures of the main window, the preview window, the File menu
# and the about window with the real windows at scale 1 (the test
# docs.screenshots, in the test build), and copies them into docs/pictures/,
# where the guide, the README and the metainfo take them from. Commit them
# afterwards.
#
#   scripts/update-screenshots.sh [BUILD_DIR]    (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cmake --build "$build" --target screenshots_test --parallel 2
# The first run fails when a window's size changed; it writes the pictures all the same.
ctest --test-dir "$build" -R '^docs\.screenshots$' --output-on-failure >/dev/null || true
for picture in main-window preview-window file-menu about-window; do
  cp "$build/docs-pictures/$picture.png" "docs/pictures/$picture.png"
done
ctest --test-dir "$build" -R '^docs\.screenshots$' --output-on-failure
git status --short docs/pictures
