#!/usr/bin/env bash
# Makes the Debian package (system layout under /usr, dependencies from
# dpkg-shlibdeps) and the portable .tar.gz, from the same build as ./run, and
# the Windows zip and installer, into build/packages/.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh dpkg-dev file
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel "$(nproc)"
(cd build && cpack)

# Bunzora for Windows: bunzora.exe (against the static Qt for Windows, built
# once into its cache by scripts/build-qt-windows.sh) and bunzora-cli.exe,
# cross-built with MinGW-w64 into build-windows/ (see docs/windows.md). The
# zip is a portable copy: the programs, the Windows guide with its pictures,
# the READMEs for Windows users in Japanese and English and the licence
# (scripts/stage-windows.sh). The installer (Debian's nsis) installs the same
# files.
./scripts/build-windows.sh build-windows
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
name=bunzora-$version-windows-x64
stage=build/packages/$name
rm -rf "$stage" "$stage.zip" "build/packages/$name-setup.exe"
./scripts/stage-windows.sh "$stage" build-windows/bunzora.exe build-windows/bunzora-cli.exe
for exe in bunzora.exe bunzora-cli.exe; do
  x86_64-w64-mingw32-strip "$stage/$exe"
done
(cd build/packages && zip -q -r -X "$name.zip" "$name")
cp resources/desktop/bunzora.ico "$stage/"
makensis -V2 -DVERSION="$version" -DSTAGE="$PWD/$stage" -DOUTFILE="$PWD/build/packages/$name-setup.exe" \
  packaging/windows/installer.nsi
rm -rf "$stage"
ls -l build/packages/*.deb build/packages/*.tar.gz build/packages/*.zip build/packages/*-setup.exe
