#!/usr/bin/env bash
# Checks that clang-format (with the tree's .clang-format) leaves every tracked
# C++ file as it is; lists the files it would change and fails when there is
# one. `scripts/check-format.sh --fix` formats them in place instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null; then
  echo "check-format: clang-format is missing (scripts/install-deps.sh --test installs it)" >&2
  exit 1
fi
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = --fix ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
unformatted=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done
if ((${#unformatted[@]})); then
  echo "check-format: clang-format $(clang-format --version | grep -o '[0-9][0-9.]*' | head -n 1) would change ${#unformatted[@]} file(s):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  echo "check-format: run scripts/check-format.sh --fix and commit the result on its own" >&2
  exit 1
fi
echo "check-format: ${#files[@]} C++ files as clang-format leaves them"
