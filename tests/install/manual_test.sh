#!/usr/bin/env bash
# Checks the manual pages the build made from docs/man/: man formats each one
# (English and Japanese) without a warning, as lintian runs it; each page
# names every option its program's --help (and each command's --help) lists;
# and bunzora --help points to bunzora(1).
#
#   manual_test.sh MAN_DIR BUNZORA BUNZORA_CLI
set -euo pipefail
mandir=$1 bunzora=$2 cli=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
export LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80

for page in "$mandir"/man1/bunzora.1 "$mandir"/man1/bunzora-cli.1 \
  "$mandir"/ja/man1/bunzora.1 "$mandir"/ja/man1/bunzora-cli.1; do
  [ -s "$page" ] || fail "no $page"
  [ -s "$page.gz" ] && [ "$(gzip -dc "$page.gz" | cmp - "$page" && echo same)" = same ] || fail "$page.gz differs"
  warnings=$(man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man warns about $page:"$'\n'"$warnings"
  text=$(man -E UTF-8 -l "$page" 2>/dev/null)
  grep -q '^NAME$\|^名前$' <<<"$text" || fail "$page has no NAME section"
  grep -q 'Bunzora 1\.[0-9]' <<<"$text" || fail "$page names no version"

  case $page in
    *bunzora-cli.1) help=$("$cli" --help; for c in compose read check exe-info; do "$cli" "$c" --help 2>/dev/null || true; done) ;;
    *) help=$(QT_QPA_PLATFORM=offscreen "$bunzora" --help) ;;
  esac
  for option in $(grep -oE '(^|[ [,])--?[a-z][a-z-]*' <<<"$help" | grep -oE -- '--?[a-z][a-z-]*' | sort -u); do
    grep -qe "$option\b" <<<"$text" || fail "$page does not name $option, which --help lists"
  done
  for command in compose read check exe-info; do
    [[ $page != *bunzora-cli.1 ]] || grep -q "^ *$command\b" <<<"$text" || fail "$page does not describe $command"
  done
done

last=$(QT_QPA_PLATFORM=offscreen "$bunzora" --help | tail -n1)
[ "$last" = "See bunzora(1)." ] || fail "bunzora --help ends with: $last"
echo "the manual pages format cleanly and name every option"
