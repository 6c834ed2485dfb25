#!/usr/bin/env bash
# Writes the seed inputs of the exeinfo fuzz target into corpus/exeinfo/:
# small executables without a C runtime made with MinGW-w64 (64- and 32-bit,
# a DLL, one without a version resource) from the resource scripts of the
# reader's tests, and pieces of them. Run it again after changing it (needs
# x86_64-w64-mingw32-gcc and i686-w64-mingw32-gcc: scripts/install-deps.sh --test).
set -euo pipefail
cd "$(dirname "$0")"
out=corpus/exeinfo
samples=../tests/exeinfo/samples
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$out"
echo 'int entry(void) { return 0; }' >"$scratch/entry.c"

# seed NAME ARCH(64|32) RC|- LINK_FLAGS...
seed() {
  local name=$1 arch=$2 rc=$3
  shift 3
  local cc=x86_64-w64-mingw32-gcc target=pe-x86-64 entry=entry
  if [ "$arch" = 32 ]; then cc=i686-w64-mingw32-gcc target=pe-i386 entry=_entry; fi
  local objects=("$scratch/entry.c")
  if [ "$rc" != - ]; then
    x86_64-w64-mingw32-windres -F $target -c 65001 "$samples/$rc" -O coff -o "$scratch/$name.o"
    objects+=("$scratch/$name.o")
  fi
  "$cc" -Os -s -nostdlib -Wl,-e,$entry "${objects[@]}" "$@" -o "$out/$name"
}
seed japanese64.exe 64 japanese.rc -Wl,--major-subsystem-version,6,--minor-subsystem-version,1
seed english32.exe 32 english.rc -Wl,--no-insert-timestamp
seed library64.dll 64 library.rc -shared
seed long32.exe 32 long.rc
seed plain64.exe 64 -

# The start of one (the headers only) and a DOS program's header.
head -c 1024 "$out/japanese64.exe" >"$out/headers-only"
head -c 300 "$out/english32.exe" >"$out/cut-in-headers"
printf 'MZ' >"$out/mz-only"
python3 - "$out/dos-program" <<'PY'
import struct, sys
b = bytearray(0x80)
b[0:2] = b"MZ"
struct.pack_into("<I", b, 0x3C, 0x40)
open(sys.argv[1], "wb").write(bytes(b))
PY
ls -l "$out"
