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

# bunzora-cli for Windows: cross-built with MinGW-w64 into build-win/ (no Qt,
# static; see docs/windows.md) and zipped with its README in English and
# Japanese and the licence, as text files with CR LF for Notepad.
./scripts/install-deps.sh g++-mingw-w64-x86-64-posix zip
cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw64.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win --target bunzora-cli --parallel "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-win/CMakeCache.txt)
name=bunzora-cli-$version-windows-x64
stage=build/packages/$name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
cp build-win/bunzora-cli.exe "$stage/"
x86_64-w64-mingw32-strip "$stage/bunzora-cli.exe"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf cli/README.md "$stage/README.en.txt"
crlf packaging/windows/README.ja.txt "$stage/README.ja.txt"
crlf LICENSE "$stage/LICENSE.txt"
(cd build/packages && zip -q -r -X "$name.zip" "$name")
rm -rf "$stage"
ls -l build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip
