#!/usr/bin/env bash
# Puts the files of a Windows copy of Bunzora into a folder: the two programs,
# the Windows guide as guide.html with its pictures in pictures/, the READMEs
# for Windows users and the licence, the text files with CR LF for Notepad.
# scripts/package.sh makes the zip and the installer from it; the tests stage
# the same way, so they check what ships.
#
#   scripts/stage-windows.sh STAGE bunzora.exe bunzora-cli.exe
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
stage=${1:?usage: stage-windows.sh STAGE bunzora.exe bunzora-cli.exe}
exe=${2:?usage: stage-windows.sh STAGE bunzora.exe bunzora-cli.exe}
cli=${3:?usage: stage-windows.sh STAGE bunzora.exe bunzora-cli.exe}

mkdir -p "$stage/pictures"
cp "$exe" "$stage/bunzora.exe"
cp "$cli" "$stage/bunzora-cli.exe"
cp "$source_dir/docs/guide-windows.html" "$stage/guide.html"
cp "$source_dir"/docs/pictures/*.png "$stage/pictures/"
crlf() { sed 's/\r*$/\r/' "$1" >"$2"; }
crlf "$source_dir/packaging/windows/README.ja.txt" "$stage/README.ja.txt"
crlf "$source_dir/packaging/windows/README.en.txt" "$stage/README.en.txt"
crlf "$source_dir/LICENSE" "$stage/LICENSE.txt"
