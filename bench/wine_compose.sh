#!/usr/bin/env bash
# bunzora-cli compose of a 1 MB explanation, once under Wine (the Windows
# build, bunzora-cli.exe) and once on Linux (the native build), each a whole
# process with its own start, output to a file. Prints the two times and
# their ratio, and the same for `--version` alone (the cost of starting a
# process under Wine, which compose pays too). Wine's prefix is made and its
# server started before either is timed, so the figure is a warm start.
#
# The ratio is what Wine costs on this machine (its loader, the wineserver,
# its file calls), not how fast bunzora-cli.exe is on Windows.
#
#   bench/wine_compose.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
#     (defaults: build/ and build/windows/, as ./test leaves them)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux_build=$(realpath -m "${1:-$root/build}")
windows_build=$(realpath -m "${2:-$linux_build/windows}")
linux_cli=$linux_build/bunzora-cli
windows_cli=$windows_build/bunzora-cli.exe
for f in "$linux_cli" "$windows_cli"; do
  [ -x "$f" ] || [ -f "$f" ] || { echo "wine_compose.sh: no $f (build it first: ./test)" >&2; exit 1; }
done
wine_sh=$root/tests/wine/wine.sh

work=$(mktemp -d)
trap '"$wine_sh" "$work/prefix" --stop; rm -rf "$work"' EXIT
line='■ このソフトはテキストを整形します。Version 1.10 (2024/03/05) ※【注意】 C++Builder 5'
lines=$((1024 * 1024 / $(printf '%s\n' "$line" | wc -c)))
for ((i = 0; i < lines; ++i)); do printf '%s\n' "$line"; done >"$work/explanation.txt"

"$wine_sh" "$work/prefix" --create
# Keep the server up between the runs, as it stays up while programs run.
WINEPREFIX=$work/prefix "$(command -v wineserver || echo /usr/lib/wine/wineserver64)" -p 30
# One untimed run of each: pages in the loader, the libraries and the text.
(cd "$work" && "$wine_sh" "$work/prefix" "$windows_cli" compose --name Bench --explanation explanation.txt -o w.txt)
(cd "$work" && "$linux_cli" compose --name Bench --explanation explanation.txt -o l.txt)
cmp "$work/w.txt" "$work/l.txt"

seconds() {  # runs the command once, prints its wall time in seconds
  local start end
  start=$(date +%s%N)
  (cd "$work" && "$@") >/dev/null
  end=$(date +%s%N)
  awk -v ns=$((end - start)) 'BEGIN { printf "%.4f", ns / 1e9 }'
}
wine_compose=$(seconds "$wine_sh" "$work/prefix" "$windows_cli" compose --name Bench --explanation explanation.txt -o w.txt)
linux_compose=$(seconds "$linux_cli" compose --name Bench --explanation explanation.txt -o l.txt)
wine_start=$(seconds "$wine_sh" "$work/prefix" "$windows_cli" --version)
linux_start=$(seconds "$linux_cli" --version)
awk -v wc="$wine_compose" -v lc="$linux_compose" -v ws="$wine_start" -v ls="$linux_start" 'BEGIN {
  printf "compose of 1 MB: Wine %.1f ms, Linux %.1f ms: %.1fx\n", wc * 1e3, lc * 1e3, wc / lc
  printf "--version alone: Wine %.1f ms, Linux %.1f ms: %.1fx\n", ws * 1e3, ls * 1e3, ws / ls
  # One run each on a shared machine: the difference can drown in noise.
  if (wc > ws && lc > ls)
    printf "compose less the start: Wine %.1f ms, Linux %.1f ms: %.1fx\n", (wc - ws) * 1e3, (lc - ls) * 1e3,
           (wc - ws) / (lc - ls)
  else
    printf "compose less the start: within the noise of one run\n"
}'
