#!/usr/bin/env bash
# bunzora-cli.exe under Wine, end to end, on real files in a scratch folder:
# the worked example of cli/README.md byte for byte, the same output as the
# Linux build for the same commands, Japanese folder and file names, a
# read-only file, a file held open by another Windows process, and a full
# folder (where this machine can mount a small tmpfs).
#
#   cli_wine_test.sh WINE_SH PREFIX CLI_EXE HOLD_OPEN_EXE LINUX_CLI README
set -uo pipefail
wine_sh=$1 prefix=$2 cli_exe=$3 hold_open_exe=$4 linux_cli=$5 readme=$6

scratch=$(mktemp -d)
cleanup() {
  if [ -n "${mounted:-}" ]; then umount "$mounted" 2>/dev/null; fi
  rm -rf "$scratch"
}
trap cleanup EXIT
cd "$scratch"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
win() { "$wine_sh" "$prefix" "$cli_exe" "$@"; }

# Runs the command under Wine and on Linux with the same arguments in copies
# of the same folder; standard output, standard error and the exit code must
# be the same.
same_as_linux() {
  local what=$1
  shift
  rm -rf "$scratch/linux" && cp -a "$scratch/files" "$scratch/linux"
  rm -rf "$scratch/windows" && cp -a "$scratch/files" "$scratch/windows"
  (cd "$scratch/windows" && win "$@" >../w.out 2>../w.err)
  local wcode=$?
  (cd "$scratch/linux" && "$linux_cli" "$@" >../l.out 2>../l.err)
  local lcode=$?
  [ "$wcode" = "$lcode" ] || fail "$what: exit $wcode under Wine, $lcode on Linux"
  cmp -s "$scratch/w.out" "$scratch/l.out" || fail "$what: standard output differs from Linux's"
  cmp -s "$scratch/w.err" "$scratch/l.err" ||
    fail "$what: standard error differs: Wine '$(head -c 300 "$scratch/w.err")' Linux '$(head -c 300 "$scratch/l.err")'"
  diff -r "$scratch/windows" "$scratch/linux" >/dev/null || fail "$what: the files written differ from Linux's"
}

# ---- the worked example of cli/README.md ------------------------------------
# The example's shell sessions are run as they stand, with bunzora-cli being
# the .exe under Wine; what they print must be what the README shows, and
# Readme.txt the bytes it shows, with the date of the example replaced by
# today's.
today=$(date +%Y/%m/%d)
sed -n '/^## A worked example/,$p' "$readme" >example.md
# Each "$ " line (with its continuation lines) a command; the other lines of
# a block with commands in it, the output expected.
awk '
  /^```/ {
    if (inblock && hascmd) printf "%s", out > "expected.out"
    inblock = !inblock; hascmd = 0; out = ""; next
  }
  !inblock { next }
  /^\$ / { sub(/^\$ /, ""); cmd = $0; while (cmd ~ /\\$/) { getline; cmd = cmd "\n" $0 }
           print cmd > "session.sh"; hascmd = 1; next }
  { out = out $0 "\n" }
' example.md
sed -i "s#2024/03/05#$today#" expected.out
awk '/holds these Shift-JIS bytes/ {f = 1; next} f && /^```/ {n++; next} f && n == 1' example.md |
  sed "s#2024/03/05#$today#" | iconv -f UTF-8 -t CP932 | sed 's/$/\r/' >expected-Readme.txt
[ -s session.sh ] && [ -s expected.out ] && [ -s expected-Readme.txt ] || fail "example: not found in $readme"

mkdir -p example
bunzora-cli() { "$wine_sh" "$prefix" "$cli_exe" "$@"; }
export -f bunzora-cli
export wine_sh prefix cli_exe
(cd example && bash ../session.sh >../session.out 2>&1)
cmp -s session.out expected.out || fail "example: the session prints
$(cat session.out)
instead of
$(cat expected.out)"
cmp -s example/Readme.txt expected-Readme.txt || fail "example: Readme.txt is not the README's bytes"

# ---- the same bytes as the Linux build --------------------------------------
mkdir -p files
cp example/Readme.txt files/Readme.txt
printf '一行目\r\n二行目\n三行目\r四行目' >files/notes.txt
printf '\x83\x65\x83\x4c\x83\x58\x83\x67\r\nnot signed\r\n' >files/other.txt
same_as_linux "read" read Readme.txt
same_as_linux "read --json" read Readme.txt --json
same_as_linux "check" check Readme.txt
same_as_linux "check of a file not signed" check other.txt
same_as_linux "read of a file not signed" read other.txt
same_as_linux "read of a missing file" read missing.txt
same_as_linux "compose" compose --name 'ツール' --kind 'フリーソフト' --explanation notes.txt
same_as_linux "compose -o" compose --name 'ツール' --explanation notes.txt -o out.txt
# Many pieces (compose converts its explanation about 16 KB at a time, each
# piece cut after a line break): CR LF, LF, a lone CR, a line separator, and a
# line longer than a piece; then the same with a character without a code at
# the end, named by its line.
for ((i = 0; i < 3000; ++i)); do printf '第%d行　テキスト\r\n行\xe2\x80\xa8末\r' "$i"; done >files/long-notes.txt
for ((i = 0; i < 8000; ++i)); do printf 'あいう'; done >>files/long-notes.txt
same_as_linux "compose of many pieces" compose --name 'ツール' --explanation long-notes.txt
printf '\n😀\n' >>files/long-notes.txt
same_as_linux "a problem many pieces in" compose --explanation long-notes.txt
same_as_linux "a character without a code" compose --name '😀'
same_as_linux "usage error" compose --no-such-option

# The explanation from standard input, and the readme to standard output,
# byte for byte through the pipes.
printf 'a\nb\n' | win compose --name X --explanation - >piped-win.txt
printf 'a\nb\n' | "$linux_cli" compose --name X --explanation - >piped-linux.txt
cmp -s piped-win.txt piped-linux.txt || fail "pipes: standard input to standard output differs from Linux's"

# ---- Japanese folder and file names ---------------------------------------
mkdir -p 'リリース 版'
printf '説明です。\n' >'リリース 版/説明.txt'
win compose --name '日本語' --explanation 'リリース 版\説明.txt' -o 'リリース 版\説明書.txt' ||
  fail "Japanese names: compose exited $?"
[ -f 'リリース 版/説明書.txt' ] || fail "Japanese names: no リリース 版/説明書.txt"
win check 'リリース 版\説明書.txt' >/dev/null || fail "Japanese names: check exited $?"
[ "$(win read 'リリース 版\説明書.txt')" = "$("$linux_cli" read 'リリース 版/説明書.txt')" ] ||
  fail "Japanese names: read differs from Linux's"
[ "$(ls 'リリース 版')" = "$(printf '説明.txt\n説明書.txt')" ] || fail "Japanese names: files left: $(ls 'リリース 版')"

# ---- a read-only file -----------------------------------------------------
mkdir -p readonly && cp example/Readme.txt readonly/Readme.txt && chmod a-w readonly/Readme.txt
(cd readonly && win compose --name New -o Readme.txt 2>../ro.err)
code=$?
[ "$code" = 7 ] || fail "read-only: exit $code, not 7"
grep -q 'read-only' ro.err || fail "read-only: says '$(cat ro.err)'"
cmp -s readonly/Readme.txt example/Readme.txt || fail "read-only: the file changed"
[ "$(ls -A readonly)" = Readme.txt ] || fail "read-only: files left: $(ls -A readonly)"

# ---- a file held open by another program without delete sharing -----------
mkdir -p held && cp example/Readme.txt held/Readme.txt
(cd held && "$wine_sh" "$prefix" "$hold_open_exe" Readme.txt ../held.ready ../held.stop) &
holder=$!
for _ in $(seq 1 300); do [ -e held.ready ] && break; sleep 0.1; done
if [ -e held.ready ]; then
  (cd held && win compose --name New -o Readme.txt 2>../held.err)
  code=$?
  [ "$code" = 7 ] || fail "held open: exit $code, not 7"
  grep -q 'in use by another program' held.err || fail "held open: says '$(cat held.err)'"
  cmp -s held/Readme.txt example/Readme.txt || fail "held open: the file changed"
  [ "$(ls -A held)" = Readme.txt ] || fail "held open: files left: $(ls -A held)"
else
  fail "held open: the holding program did not start"
fi
touch held.stop
wait "$holder" || fail "held open: the holding program failed"

# ---- a full folder ----------------------------------------------------------
mkdir -p full
if mount -t tmpfs -o size=256k tmpfs full 2>/dev/null; then
  mounted=$scratch/full
  cp example/Readme.txt full/Readme.txt
  head -c 180000 /dev/zero >full/filler
  # Larger than the room left: neither the temporary file nor a backup fits.
  yes 'あいうえおかきくけこ' | head -n 13000 >big.txt
  (cd full && win compose --name New --explanation ../big.txt -o Readme.txt 2>../full.err)
  code=$?
  [ "$code" = 7 ] || fail "full folder: exit $code, not 7 ($(cat full.err))"
  cmp -s full/Readme.txt example/Readme.txt || fail "full folder: the file changed"
  [ "$(ls -A full | sort | tr '\n' ' ')" = "Readme.txt filler " ] || fail "full folder: files left: $(ls -A full)"
  umount full && mounted=
else
  echo "full folder: skipped (this machine mounts no tmpfs for us)"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)" >&2
  exit 1
fi
echo "bunzora-cli.exe under Wine: every case passed"
