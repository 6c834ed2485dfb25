#!/usr/bin/env bash
# Makes the Debian package (system layout under /usr, dependencies from
# dpkg-shlibdeps) and the portable .tar.gz, from the same build as ./run,
# into build/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh dpkg-dev file
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
(cd build && cpack)
ls -l build/packages/*.deb build/packages/*.tar.gz
