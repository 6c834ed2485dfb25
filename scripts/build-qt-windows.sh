#!/usr/bin/env bash
# Builds what bunzora.exe links against besides the system: a static Qt 6 for
# Windows from Debian's own qt6-base source package and libjpeg-turbo from
# Debian's libjpeg-turbo source package, both with Debian's MinGW-w64, into a
# cache folder outside the checkout; prints that folder (the prefix) last.
#
#   scripts/build-qt-windows.sh [--print-prefix]
#
# The sources come through apt-get source with a sources list of this
# script's own (a deb-src copy of the system's Debian entries), so apt checks
# their signatures and the system's apt configuration is left as it is. Each
# source package has the version installed on the build machine; Qt's build
# uses the build machine's own Qt tools (moc, rcc, uic: QT_HOST_PATH), which
# therefore match. The prefix is keyed by both versions and by this script's
# configure options: a second run with all of them unchanged only prints it.
# --print-prefix prints where the prefix is and whether it is complete (exit 1
# when not), building nothing.
#
# The cache: ${BUNZORA_CACHE:-${XDG_CACHE_HOME:-~/.cache}/bunzora}/qt-windows/.
set -euo pipefail
cd "$(dirname "$0")/.."

cache=${BUNZORA_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/bunzora}/qt-windows
mkdir -p "$cache"

# Qt's features that neither bunzora.exe nor its tests use, switched off so
# that their code is not compiled (a fifth of the build's steps, among them
# the heaviest). What the windows do use stays on: the file dialog with its
# views, combo box and completer, message boxes, menus, the style sheets,
# the Windows and Fusion styles, BMP, PNG and XPM images (the buttons'
# glyphs, the icon, the styles' own pictures), accessibility, drag and drop,
# the clipboard, the session manager, the MIME database and Qt Test.
qt_unused_features=(
  # The Direct2D platform plugin (a second build of the whole windows plugin;
  # direct2d1_1 builds it, while direct2d itself must stay on: Qt's GUI
  # library keeps its DirectWrite font engine under it); FreeType (Windows
  # draws text with GDI and DirectWrite unless the user asks for FreeType),
  # and with it the offscreen plugin, which only the Linux tests use.
  direct2d1_1 freetype
  # Image formats the program never reads through Qt (the logo is JPEG
  # decoded by libjpeg; the image-format plugins are not linked) and movies.
  jpeg gif ico movie
  # Documents: PDF, the ODF writer, Markdown (no label shows Markdown).
  pdf textodfwriter textmarkdownreader textmarkdownwriter
  # Widgets and dialogs no window has, nor the file dialog or message boxes.
  graphicsview calendarwidget datetimeedit dial lcdnumber dockwidget mdiarea
  fontcombobox fontdialog colordialog errormessage wizard progressdialog
  splashscreen toolbox undoview keysequenceedit columnview datawidgetmapper
  systemtrayicon syntaxhighlighter
  # Calendars besides the Gregorian one.
  hijricalendar islamiccivilcalendar jalalicalendar
)
# Core, Gui, Widgets, Test and the windows platform plugin; nothing else. Qt
# 6.4.2 from Debian's source needs the tablet events off (the source drops
# src/3rdparty/wintab, which the windows plugin includes) and OpenGL left on
# (without it qwindowswindow.cpp does not compile).
qt_options=(
  -DBUILD_SHARED_LIBS=OFF
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
  -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
  -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_testlib=ON
  -DFEATURE_tabletevent=OFF
  -DFEATURE_system_zlib=OFF -DFEATURE_system_pcre2=OFF -DFEATURE_system_png=OFF
  -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_harfbuzz=OFF
  -DFEATURE_system_doubleconversion=OFF
  -DFEATURE_icu=OFF
  -DCMAKE_BUILD_TYPE=Release
)
for feature in "${qt_unused_features[@]}"; do
  qt_options+=("-DFEATURE_$feature=OFF")
done
# What the windows and their tests use, checked after Qt's configure step: a
# feature switched off above takes the features that depend on it with it.
qt_needed_features=(
  widgets filedialog messagebox mainwindow menubar combobox treeview completer
  style_stylesheet style_windows style_windowsvista style_fusion
  imageformat_bmp imageformat_png imageformat_xpm
  direct2d directwrite directwrite3
  accessibility draganddrop clipboard sessionmanager mimetype desktopservices
  texthtmlparser validator shortcut testlib
)
# The decompressor the about window's logo needs; no SIMD (no NASM), static.
jpeg_options=(
  -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF
  -DCMAKE_BUILD_TYPE=Release
)

version_of() { dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null || true; }
qt_version=$(version_of qt6-base-dev)
jpeg_version=$(version_of libjpeg62-turbo-dev)
if [ -z "$qt_version" ] || [ -z "$jpeg_version" ]; then
  echo "build-qt-windows: qt6-base-dev and libjpeg62-turbo-dev must be installed (scripts/install-deps.sh)" >&2
  exit 1
fi
options_key=$(printf '%s\n' "${qt_options[@]}" -- "${jpeg_options[@]}" | sha256sum | cut -c1-12)
key=$(printf '%s-jpeg%s-%s' "$qt_version" "$jpeg_version" "$options_key" | tr -c 'A-Za-z0-9.+~\n-' '_')
prefix="$cache/$key/prefix"

complete() { [ -f "$prefix/.qt-complete" ] && [ -f "$prefix/.jpeg-complete" ]; }
if [ "${1:-}" = --print-prefix ]; then
  echo "$prefix"
  complete
  exit
fi
if complete; then
  echo "$prefix"
  exit 0
fi

for tool in x86_64-w64-mingw32-g++-posix dpkg-source ninja; do
  if ! command -v "$tool" >/dev/null; then
    echo "build-qt-windows: $tool is missing (scripts/install-deps.sh --windows installs it)" >&2
    exit 1
  fi
done

work="$cache/$key/work"
mkdir -p "$work/apt/lists/partial" "$work/apt/sources" "$work/src"

# A deb-src copy of the system's Debian entries (deb822 or one-line form).
for f in /etc/apt/sources.list.d/*.sources; do
  [ -e "$f" ] || continue
  grep -q 'debian.org' "$f" || continue
  sed 's/^Types:.*/Types: deb-src/' "$f" >"$work/apt/sources/$(basename "$f")"
done
if [ -f /etc/apt/sources.list ]; then
  grep -E '^deb .*debian' /etc/apt/sources.list | sed 's/^deb /deb-src /' >"$work/apt/sources/system.list" || true
fi
apt_options=(
  -o "Dir::Etc::SourceList=/dev/null"
  -o "Dir::Etc::SourceParts=$work/apt/sources"
  -o "Dir::State::Lists=$work/apt/lists"
  -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
  -o "Debug::NoLocking=1"
)
apt_updated=no
# Fetches and unpacks a source package (name=version) once; prints its folder.
fetch() {
  local name=$1 version=$2
  local dir
  dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
  if [ -z "$dir" ]; then
    if [ "$apt_updated" = no ]; then
      apt-get "${apt_options[@]}" update -q >&2
      apt_updated=yes
    fi
    echo "build-qt-windows: fetching the $name source package $version" >&2
    (cd "$work/src" && apt-get "${apt_options[@]}" source -q --only-source "$name=$version" >&2)
    dir=$(find "$work/src" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n 1)
  fi
  [ -n "$dir" ] || { echo "build-qt-windows: the $name source did not unpack" >&2; exit 1; }
  echo "$dir"
}

cat >"$work/mingw.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN

started=$(date +%s)
if [ ! -f "$prefix/.jpeg-complete" ]; then
  source_dir=$(fetch libjpeg-turbo "$jpeg_version")
  cmake -S "$source_dir" -B "$work/build-jpeg" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
    -DCMAKE_INSTALL_PREFIX="$prefix" "${jpeg_options[@]}"
  cmake --build "$work/build-jpeg" --parallel "$(nproc)"
  cmake --install "$work/build-jpeg"
  touch "$prefix/.jpeg-complete"
fi
if [ ! -f "$prefix/.qt-complete" ]; then
  source_dir=$(fetch qt6-base "$qt_version")
  echo "build-qt-windows: configuring Qt (about 930 build steps follow; 12 to 18 minutes on two cores)" >&2
  cmake -S "$source_dir" -B "$work/build-qt" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    "${qt_options[@]}"
  for feature in "${qt_needed_features[@]}"; do
    if ! grep -qx "QT_FEATURE_$feature:INTERNAL=ON" "$work/build-qt/CMakeCache.txt"; then
      echo "build-qt-windows: Qt's feature $feature is off, and bunzora.exe needs it" >&2
      exit 1
    fi
  done
  cmake --build "$work/build-qt" --parallel "$(nproc)"
  cmake --install "$work/build-qt"
  touch "$prefix/.qt-complete"
fi
echo "build-qt-windows: built in $(($(date +%s) - started)) s" >&2
rm -rf "$work"
echo "$prefix"
