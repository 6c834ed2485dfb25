#!/usr/bin/env bash
# What the Windows zip and installer ship, staged as scripts/package.sh stages
# it (scripts/stage-windows.sh), with stand-ins for the two programs:
#   - every picture and link the guide names is in the package, and the guide
#     names none of Linux's places; it has the same pages as the Linux guide;
#   - the installer installs every staged file and the uninstaller removes it;
#   - the READMEs start with a byte-order mark and end their lines with CR LF;
#     the long options they name are bunzora-cli's (its --help and each
#     command's), all of them, and the exit codes they list are the program's own.
#
#   windows_package_test.sh SOURCE_DIR bunzora-cli
set -euo pipefail
source_dir=$1
cli=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "windows package: $*" >&2
  failures=$((failures + 1))
}

stage=$work/stage
: >"$work/bunzora.exe"
: >"$work/bunzora-cli.exe"
"$source_dir/scripts/stage-windows.sh" "$stage" "$work/bunzora.exe" "$work/bunzora-cli.exe"

# The guide's pictures and links to files beside it.
guide=$stage/guide.html
grep -oE '(src|href)="[^"]*"' "$guide" | sed -E 's/^(src|href)="//; s/"$//' |
  grep -vE '^(https?:|mailto:|#)' | sort -u >"$work/targets"
[ -s "$work/targets" ] || fail "the guide names no picture or file"
grep -q '^pictures/' "$work/targets" || fail "the guide shows no picture"
while read -r target; do
  [ -f "$stage/${target%%#*}" ] || fail "the guide names $target, which the package lacks"
done <"$work/targets"
for linux in '~/' '/usr/' 'apt ' 'man ' 'XDG_' '.tar.gz' 'xdg-'; do
  ! grep -qF -- "$linux" "$guide" || fail "the Windows guide names a Linux place: $(grep -F -- "$linux" "$guide" | head -n 1)"
done
pages() { grep -oE '<h2 id="[^"]+"' "$1" | tr '\n' ' '; }
[ "$(pages "$guide")" = "$(pages "$source_dir/docs/guide.html")" ] ||
  fail "the Windows guide's pages differ from the Linux guide's: $(pages "$guide") / $(pages "$source_dir/docs/guide.html")"

# The installer installs and removes every staged file.
nsi=$source_dir/packaging/windows/installer.nsi
(cd "$stage" && find . -type f | sed 's|^\./||' | sort) >"$work/staged"
while read -r f; do
  win=${f//\//\\}
  grep -qF "File \"\${STAGE}\\$win\"" "$nsi" || fail "the installer does not install $f"
  grep -qF "Delete \"\$INSTDIR\\$win\"" "$nsi" || fail "the uninstaller does not remove $f"
done <"$work/staged"

# The READMEs.
"$cli" --help >"$work/help"
for command in compose read check; do "$cli" "$command" --help >>"$work/help"; done
grep -oE -- '--[a-z][a-z-]*' "$work/help" | sort -u >"$work/options"
grep -oE '= [0-9]+,' "$source_dir/cli/exitcodes.h" | grep -oE '[0-9]+' | sort -n >"$work/codes"
[ "$(wc -l <"$work/codes")" -ge 10 ] || fail "no exit codes read from cli/exitcodes.h"
for readme in README.en.txt README.ja.txt; do
  file=$stage/$readme
  [ "$(head -c 3 "$file" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "$readme has no byte-order mark"
  ! grep -qv $'\r$' "$file" || fail "$readme has a line without CR LF"
  tr -d '\r' <"$file" | grep -oE -- '--[a-z][a-z-]*' | sort -u >"$work/named"
  while read -r option; do
    grep -qx -- "$option" "$work/options" || fail "$readme names $option, which bunzora-cli --help does not"
  done <"$work/named"
  while read -r option; do
    grep -qx -- "$option" "$work/named" || fail "$readme does not name bunzora-cli's $option"
  done <"$work/options"
  # The table of exit codes: lines that start with a code, then two blanks.
  tr -d '\r' <"$file" | grep -oE '^ {1,3}[0-9]{1,2}  ' | tr -d ' ' | sort -n >"$work/listed"
  cmp -s "$work/listed" "$work/codes" ||
    fail "$readme lists the exit codes $(tr '\n' ' ' <"$work/listed")but bunzora-cli has $(tr '\n' ' ' <"$work/codes")"
done
((failures == 0)) || exit 1
echo "windows package: the guide's $(wc -l <"$work/targets") links and pictures ship; the installer covers $(wc -l <"$work/staged") files; the READMEs name bunzora-cli's $(wc -l <"$work/options") options and $(wc -l <"$work/codes") exit codes"
