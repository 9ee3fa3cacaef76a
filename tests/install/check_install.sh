#!/usr/bin/env bash
# Installs a build into a fresh prefix and checks what a desktop user meets: the
# launcher entry and the metainfo pass the freedesktop validators, the icon is there
# in every size the entry's theme name needs, man and bash-completion find the manual
# page and the completion, and the installed game, moved to another folder, still
# finds its assets.
#   check_install.sh BUILD_DIR WORK_DIR
set -euo pipefail
build=$1
work=$2
id=org.helpingday.HelpingDay
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" --strip >"$work/install.log"

game=$prefix/bin/helping-day
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -x "$game" ] || fail "no game in $prefix/bin"
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $desktop"
appstreamcli validate --no-net --strict "$metainfo" || fail "appstreamcli rejects $metainfo"

exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$prefix/bin/$exec_name" ] || fail "the entry starts '$exec_name', which is not installed"
icon=$(sed -n 's/^Icon=//p' "$desktop")
for n in 16 22 24 32 48 64 128 256 512; do
  png=$prefix/share/icons/hicolor/${n}x${n}/apps/$icon.png
  [ -f "$png" ] || fail "no ${n}x${n} icon $png"
  # Width and height are the big-endian words at bytes 16 and 20 of a PNG.
  size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $3 * 256 + $4 "x" $7 * 256 + $8 }')
  [ "$size" = "${n}x${n}" ] || fail "$png is $size"
done

# The manual page and the completion lie where man and bash-completion look under a prefix: man
# from the folder of a command on the PATH, bash-completion in the user's data folder and in
# the system's data folders.
found=$(env -u MANPATH PATH="$prefix/bin:/usr/bin:/bin" man -w helping-day 2>&1) ||
  fail "man finds no page for helping-day in $prefix: $found"
[ "$found" = "$prefix/share/man/man6/helping-day.6.gz" ] || fail "man finds $found"
for where in XDG_DATA_HOME XDG_DATA_DIRS; do
  env -u BASH_COMPLETION_USER_DIR "$where=$prefix/share" bash -c \
    'source /usr/share/bash-completion/bash_completion && __load_completion helping-day &&
     complete -p helping-day' >/dev/null 2>&1 ||
    fail "bash-completion finds no completion for helping-day with $where=$prefix/share"
done

version=$("$game" --version | awk '{ print $2 }')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"

# Nothing of the build tree is compiled in: moved elsewhere, the game plays from its own assets.
if grep -qF "$(cd "$build" && pwd)" "$game"; then fail "the installed game names the build tree"; fi
mv "$prefix" "$work/moved"
printf 'wait 0.5\n' >"$work/script.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$work/moved/bin/helping-day" --headless \
  --script "$work/script.txt" --trace "$work/trace.jsonl" --data-dir "$work/data" \
  2>"$work/stderr.txt" || fail "the moved game failed; see $work/stderr.txt"
grep -qF "\"text\":\"assets from $work/moved/share/helping-day/\"" "$work/trace.jsonl" ||
  fail "the moved game did not take its assets from its own prefix"
grep -q '"type":"scene"' "$work/trace.jsonl" || fail "no scene ran"
if grep -q "missing file" "$work/trace.jsonl"; then fail "the moved game misses files"; fi
echo "installed, validated and played from $work/moved"
