#!/usr/bin/env bash
# Installs the system layout into a scratch prefix that is the desktop's only
# data folder (XDG_DATA_HOME and XDG_DATA_DIRS point there, with the shared
# MIME database built in it), refreshes the desktop entries' cache as a
# package install does, and asks GIO and xdg-utils which program opens
# text/plain: installing Bunzora must not make it the default for every .txt
# file. A text editor's entry, installed the same way, shows that the check
# sees a program that does claim text/plain.
#
#   mime_test.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
id=jp.example.bunzora

data=$scratch/share
cmake --install "$build" --prefix "$scratch" --component system >/dev/null
mkdir -p "$data/mime/packages" "$scratch/config" "$scratch/home"
cp /usr/share/mime/packages/freedesktop.org.xml "$data/mime/packages/"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/config XDG_DATA_HOME=$data XDG_DATA_DIRS=$data
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION GNOME_DESKTOP_SESSION_ID
export XDG_CONFIG_DIRS=$scratch/config
# As installed: the program is on the PATH (GIO hides an entry whose
# program it cannot find).
export PATH=$scratch/bin:$PATH
update-mime-database "$data/mime"

defaults() {
  update-desktop-database "$data/applications"
  gio_default=$(gio mime text/plain 2>&1 || true)
  xdg_default=$(xdg-mime query default text/plain 2>&1 || true)
}

# The entry itself claims no file type.
! grep -q '^MimeType=' "$data/applications/$id.desktop" || fail "the desktop entry has a MimeType line"
defaults
echo "gio: $gio_default"
echo "xdg-mime: ${xdg_default:-(none)}"
! grep -q "$id" <<<"$gio_default" || fail "gio lists Bunzora for text/plain: $gio_default"
[ -z "$xdg_default" ] || fail "xdg-mime names a default for text/plain: $xdg_default"

# The same check sees an editor that claims text/plain.
cat >"$data/applications/scratch-editor.desktop" <<'ENTRY'
[Desktop Entry]
Type=Application
Name=Scratch Editor
Exec=true %f
MimeType=text/plain;
ENTRY
defaults
grep -q "Default application for “text/plain”: scratch-editor.desktop" <<<"$gio_default" ||
  fail "the check does not see a program that claims text/plain: $gio_default"
[ "$xdg_default" = scratch-editor.desktop ] || fail "xdg-mime does not see the editor: $xdg_default"
! grep -q "$id" <<<"$gio_default" || fail "gio lists Bunzora for text/plain: $gio_default"
echo "Bunzora does not become the default for text/plain"
