#!/usr/bin/env bash
# Loads bunzora-cli's bash completion as bash-completion does and completes
# command lines: each case sets COMP_WORDS/COMP_CWORD (and COMP_LINE/COMP_POINT)
# as bash would for the cursor at the end of the line, runs the completion
# function and compares the sorted candidates.
#
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
mkdir folder
touch notes.txt fields.json other.json Readme.txt Tool.exe Parts.dll

# shellcheck disable=SC1091
source /usr/share/bash-completion/bash_completion
# shellcheck disable=SC1090
source "$completion"
[ "$(complete -p bunzora-cli)" = "complete -F _bunzora_cli bunzora-cli" ] || { echo "FAIL: not registered"; exit 1; }

failures=0
# complete LINE EXPECTED: LINE ends where the cursor is; EXPECTED is the
# candidates, sorted, one space apart (a folder without its slash, which
# bash adds when it shows the name).
complete_line() {
  local line=$1 expected=$2
  read -ra COMP_WORDS <<<"$line"
  [[ $line == *' ' ]] && COMP_WORDS+=('')
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMPREPLY=()
  _bunzora_cli bunzora-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local got
  got=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ' ')
  if [ "$got" != "$expected" ]; then
    echo "FAIL: '$line' completes to '$got', not '$expected'"
    failures=$((failures + 1))
  fi
}

complete_line 'bunzora-cli ' 'check compose exe-info read'
complete_line 'bunzora-cli c' 'check compose'
complete_line 'bunzora-cli e' 'exe-info'
complete_line 'bunzora-cli --' '--help --version'
complete_line 'bunzora-cli compose --e' '--environment --explanation --extraction'
complete_line 'bunzora-cli compose --name Tool --f' '--fields-json --fit --from-exe'
complete_line 'bunzora-cli compose -' '--copyright --development --environment --explanation --extraction --fields-json --fit --from-exe --help --kind --name --output --purpose --software-version --updated -o'
complete_line 'bunzora-cli compose --s' '--software-version'
complete_line 'bunzora-cli compose --software-version ' ''
complete_line 'bunzora-cli compose --updated ' 'today'
complete_line 'bunzora-cli compose --updated=t' 'today'
complete_line 'bunzora-cli compose --name ' ''
complete_line 'bunzora-cli compose --fields-json ' '- fields.json folder other.json'
complete_line 'bunzora-cli compose --fields-json=f' 'fields.json folder'
complete_line 'bunzora-cli compose --explanation ' '- Parts.dll Readme.txt Tool.exe fields.json folder notes.txt other.json'
complete_line 'bunzora-cli compose --explanation n' 'notes.txt'
complete_line 'bunzora-cli compose -o R' 'Readme.txt'
complete_line 'bunzora-cli compose -o ' '- Parts.dll Readme.txt Tool.exe fields.json folder notes.txt other.json'
complete_line 'bunzora-cli compose --output=-' '-'
complete_line 'bunzora-cli read ' '- Parts.dll Readme.txt Tool.exe fields.json folder notes.txt other.json'
complete_line 'bunzora-cli check -' '- --help'
complete_line 'bunzora-cli read Readme.txt --' '--help --json'
complete_line 'bunzora-cli check --' '--help'
complete_line 'bunzora-cli check R' 'Readme.txt'

complete_line 'bunzora-cli compose --from-exe ' 'Parts.dll Tool.exe folder'
complete_line 'bunzora-cli compose --from-exe=T' 'Tool.exe'
complete_line 'bunzora-cli exe-info ' 'Parts.dll Tool.exe folder'
complete_line 'bunzora-cli exe-info Tool.exe --' '--help --json'

[ "$failures" -eq 0 ] || exit 1
echo "every command line completes as expected"
