#!/usr/bin/env bash
# Installs the build into scratch prefixes, in the system layout and in the
# portable one, checks that every file lands where the freedesktop layout
# (or the portable folder) puts it and nothing else is there, and runs the
# desktop entry and metainfo validators.
#
#   layout_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
id=jp.example.bunzora
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$scratch/system" --component system >/dev/null
expected_system="bin/bunzora
bin/bunzora-cli
share/applications/$id.desktop
share/bash-completion/completions/bunzora-cli
share/doc/bunzora/LICENSE
share/doc/bunzora/README.md
share/doc/bunzora/changelog.gz
share/doc/bunzora/cli/README.md
share/doc/bunzora/copyright
share/help/ja/bunzora/guide.html
share/help/ja/bunzora/pictures/about-window.png
share/help/ja/bunzora/pictures/file-menu.png
share/help/ja/bunzora/pictures/main-window.png
share/help/ja/bunzora/pictures/preview-window.png
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/icons/hicolor/scalable/apps/$id.svg
share/lintian/overrides/bunzora
share/man/ja/man1/bunzora-cli.1.gz
share/man/ja/man1/bunzora.1.gz
share/man/man1/bunzora-cli.1.gz
share/man/man1/bunzora.1.gz
share/metainfo/$id.metainfo.xml"
actual=$(cd "$scratch/system" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
[ "$actual" = "$expected_system" ] || fail "system layout differs:"$'\n'"$(diff <(echo "$expected_system") <(echo "$actual"))"
[ -x "$scratch/system/bin/bunzora" ] || fail "bin/bunzora is not executable"
# Where the about window looks for the guide: links into share/help.
links=$(cd "$scratch/system" && find . -type l -printf '%P -> %l\n' | LC_ALL=C sort)
[ "$links" = "share/bunzora/guide.html -> ../help/ja/bunzora/guide.html
share/bunzora/pictures -> ../help/ja/bunzora/pictures" ] || fail "the links: $links"
[ -f "$scratch/system/share/bunzora/pictures/main-window.png" ] || fail "share/bunzora/pictures does not lead to the pictures"

# Each PNG is as large as the folder it is in says.
for size in 16 32 48 64 128 256; do
  png=$scratch/system/share/icons/hicolor/${size}x${size}/apps/$id.png
  got=$(od -An -tu1 -j16 -N8 "$png" | awk '{print $2*65536+$3*256+$4, $6*65536+$7*256+$8}')
  [ "$got" = "$size $size" ] || fail "$png is $got pixels, not $size x $size"
done

desktop-file-validate "$scratch/system/share/applications/$id.desktop" || fail "desktop-file-validate"
# One main category, and no file type claimed (see mime_test.sh).
grep -qx 'Categories=Development;' "$scratch/system/share/applications/$id.desktop" || fail "Categories"
! grep -q '^MimeType=' "$scratch/system/share/applications/$id.desktop" || fail "MimeType"
grep -qx 'Exec=bunzora %f' "$scratch/system/share/applications/$id.desktop" || fail "Exec"
grep -q '^Name\[ja\]=' "$scratch/system/share/applications/$id.desktop" || fail "Japanese name"
# Pedantic, and no finding at all: only the network checks are left out
# (the homepage and the screenshots are placeholders under example.jp).
appstreamcli validate --pedantic --no-net "$scratch/system/share/metainfo/$id.metainfo.xml" ||
  fail "appstreamcli validate --pedantic"
grep -q "<id>$id</id>" "$scratch/system/share/metainfo/$id.metainfo.xml" || fail "the component id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$scratch/system/share/metainfo/$id.metainfo.xml" ||
  fail "the metainfo does not launch $id.desktop"
grep -qx "Icon=$id" "$scratch/system/share/applications/$id.desktop" || fail "Icon"

cmake --install "$build" --prefix "$scratch/portable" --component portable >/dev/null
actual=$(cd "$scratch/portable" && find . -type f | sed 's#^\./##' | LC_ALL=C sort)
expected_portable="LICENSE
README.md
bunzora
bunzora-cli
bunzora.png
cli/README.md
guide.html
man/ja/man1/bunzora-cli.1
man/ja/man1/bunzora.1
man/man1/bunzora-cli.1
man/man1/bunzora.1
pictures/about-window.png
pictures/file-menu.png
pictures/main-window.png
pictures/preview-window.png"
[ "$actual" = "$expected_portable" ] || fail "portable layout differs:"$'\n'"$(diff <(echo "$expected_portable") <(echo "$actual"))"
echo "both layouts as expected; validators pass"
