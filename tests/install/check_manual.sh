#!/usr/bin/env bash
# The manual page and the shell completion tell the truth about the game: the page's OPTIONS
# are exactly the options --help lists, each with the same argument; the completion offers
# those options, the scenes the game starts in and files or folders where an option takes
# one; and groff finds nothing to warn about in the page.
#   check_manual.sh GAME MANUAL_PAGE COMPLETION WORK_DIR
set -euo pipefail
game=$1
page=$2
completion=$3
work=$4
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
# Says what one list has that another lacks.
compare() { # what_a a what_b b
  local missing extra
  missing=$(comm -23 <(sort "$2") <(sort "$4") | paste -sd ' ')
  extra=$(comm -13 <(sort "$2") <(sort "$4") | paste -sd ' ')
  [ -z "$missing" ] || fail "$3 lacks what $1 has: $missing"
  [ -z "$extra" ] || fail "$3 has what $1 lacks: $extra"
}

bash_completion=/usr/share/bash-completion/bash_completion
[ -f "$bash_completion" ] || { echo "FAIL: bash-completion is not installed" >&2; exit 1; }
rm -rf "$work"
mkdir -p "$work/tree/folder"
touch "$work/tree/play.txt"

# "--size WxH" from each option line of --help: the words before the gap its text starts with.
"$game" --help | sed -n 's/^  \(--[^ ]*\( [^ ]\+\)\?\)  .*/\1/p' >"$work/help.txt"
[ -s "$work/help.txt" ] || fail "no options found in --help"
# The same from the tag line of every item of the page's OPTIONS section.
awk '/^\.SH/ { inside = ($2 == "OPTIONS") } inside && prev == ".TP" { print } { prev = $0 }' "$page" |
  sed 's/^\.[A-Z]* //; s/\\-/-/g; s/"//g; s/  */ /g' >"$work/page-options.txt"
compare "--help" "$work/help.txt" "the manual page's OPTIONS" "$work/page-options.txt"

# The scenes --start-scene takes: the game's error message lists them, the page marks each
# name with \% (no hyphenation) in its --start-scene item.
if "$game" --start-scene NoSuchScene 2>"$work/scenes.err"; then fail "--start-scene took NoSuchScene"; fi
sed -n 's/.*one of: //p' "$work/scenes.err" | tr -s ', ' '\n\n' | sed '/^$/d' >"$work/scenes.txt"
[ -s "$work/scenes.txt" ] || fail "the game named no scenes: $(cat "$work/scenes.err")"
awk '/^\.TP/ { item = "" } /^\.BI \\-\\-start\\-scene/ { item = "start" } item == "start"' "$page" |
  grep -o '\\%[A-Za-z]*' | cut -c3- >"$work/page-scenes.txt" || true
compare "the game" "$work/scenes.txt" "the manual page's --start-scene" "$work/page-scenes.txt"

# What the completion offers for a command line whose last word is being completed, as bash
# with bash-completion loaded asks for it.
complete_line() {
  bash -c 'source "$0"
           source "$1"
           shift
           function=$(complete -p helping-day | sed -n "s/.*-F \([^ ]*\) .*/\1/p")
           COMP_WORDS=("$@")
           COMP_CWORD=$(($# - 1))
           COMP_LINE="$*"
           COMP_POINT=${#COMP_LINE}
           "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
           printf "%s\n" "${COMPREPLY[@]}"' "$bash_completion" "$completion" "$game" "$@" 2>>"$work/complete.err"
}
complete_line "--" >"$work/offered-options.txt"
sed 's/ .*//' "$work/help.txt" >"$work/help-names.txt"
compare "--help" "$work/help-names.txt" "the completion of --" "$work/offered-options.txt"
complete_line "--start-scene" "" >"$work/offered-scenes.txt"
compare "the game" "$work/scenes.txt" "the completion of --start-scene" "$work/offered-scenes.txt"
# One row per option argument: the words, then what must be offered, one per line.
while IFS='|' read -r words want; do
  read -ra argv <<<"$words"
  got=$(complete_line "${argv[@]//@TREE@/$work/tree/}" | sort | paste -sd ' ')
  want=${want//@TREE@/$work/tree/}
  [ "$got" = "$want" ] || fail "completing '$words' offers '$got', not '$want'"
done <<'ROWS'
--script @TREE@|@TREE@folder @TREE@play.txt
--headless --record @TREE@p|@TREE@play.txt
--data-dir @TREE@|@TREE@folder
--assets @TREE@f|@TREE@folder
--start-scene GamePlaySceneD|GamePlaySceneDressing GamePlaySceneDryCrocry
--size 9|960x640
--lang f|fr
--fullscreen --h|--headless --help
ROWS
[ ! -s "$work/complete.err" ] || fail "the completion says: $(cat "$work/complete.err")"

# groff's warnings, checked the way lintian checks an installed page.
LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>"$work/man.err" >/dev/null ||
  fail "man cannot format $page"
[ ! -s "$work/man.err" ] || fail "man warns about $page: $(cat "$work/man.err")"

[ "$failed" = 0 ] || exit 1
echo "the manual page and the completion match the game's $(wc -l <"$work/help.txt") options"
