#!/usr/bin/env bash
# The bash completion as bash-completion runs it: options from --help, and
# files by what the option before takes, in a folder of one file of each kind.
# usage: completion_test.sh COMPLETION_FILE PIXPACK_CONVERT PIXPACK
set -u
completion=$(realpath "$1")
export PATH="$(dirname "$(realpath "$2")"):$(dirname "$(realpath "$3")"):$PATH"
bash -n "$completion" || { echo "FAIL: bash -n $completion"; exit 1; }
# shellcheck source=/dev/null
source /usr/share/bash-completion/bash_completion || { echo "FAIL: no bash-completion"; exit 1; }
# shellcheck source=/dev/null
source "$completion"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
touch a.png b.webp c.c e.txt F.PNG && mkdir d

failed=0
# completes FUNCTION WORDS... : what completing the last word offers, sorted.
# Words as bash splits them: --header=X is --header, =, X.
completes() {
  local fn=$1
  shift
  COMP_WORDS=("$@") COMP_CWORD=$(($# - 1)) COMP_LINE=$(sed -E 's/ = ?/=/g' <<<"$*") COMPREPLY=()
  COMP_POINT=${#COMP_LINE}
  "$fn" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}
while IFS='|' read -r fn words offered; do
  read -r -a argv <<<"$words"
  [[ $words == *' ' ]] && argv+=("")  # a trailing space: a new, empty word
  got=$(completes "$fn" "${argv[@]}")
  [ "$got" = "$offered" ] || { echo "FAIL: '$words': offered '$got', wanted '$offered'"; failed=1; }
done <<'END'
_pixpack_convert|pixpack-convert |F.PNG a.png b.webp d
_pixpack_convert|pixpack-convert -H a.png |F.PNG a.png b.webp d
_pixpack_convert|pixpack-convert --decode |c.c d
_pixpack_convert|pixpack-convert -o |F.PNG a.png b.webp c.c d e.txt
_pixpack_convert|pixpack-convert -d |d
_pixpack_convert|pixpack-convert --directory |d
_pixpack_convert|pixpack-convert -n |
_pixpack_convert|pixpack-convert --width |
_pixpack_convert|pixpack-convert --header =|F.PNG a.png b.webp c.c d e.txt
_pixpack_convert|pixpack-convert --hea|--header --header=
_pixpack_convert|pixpack-convert --ou|--output
_pixpack|pixpack |F.PNG a.png b.webp d
_pixpack|pixpack --|--help --version
END
# Every option --help lists is offered.
listed=$(pixpack-convert --help | grep -E '^  -' | grep -o -E -- '(^|[ ,])--[a-z][-a-z]*=?' | tr -d ' ,' | sort -u | tr '\n' ' ' | sed 's/ $//')
got=$(completes _pixpack_convert pixpack-convert --)
[ "$got" = "$listed" ] || { echo "FAIL: '--' offered '$got', --help lists '$listed'"; failed=1; }
[ "$failed" = 0 ] && echo "completion: passed"
exit "$failed"
