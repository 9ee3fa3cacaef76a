#!/usr/bin/env bash
# Builds the Debian package as the README says (the `package` preset, then CPack), in a build
# tree of its own, and checks what apt would install: the control fields, a dependency for
# every shared library the game needs, each part where Debian keeps it, lintian's verdict,
# and the game played headless from the unpacked package.
#   check_package.sh SOURCE_DIR WORK_DIR
set -euo pipefail
source_dir=$1
work=$2
jobs=${HD_JOBS:-$(nproc)}
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"
build=$work/build
(cd "$source_dir" && cmake --preset package -B "$build") >"$work/configure.log" 2>&1 ||
  fail "configuring failed; see $work/configure.log"
cmake --build "$build" -j "$jobs" >"$work/build.log" 2>&1 || fail "building failed; see $work/build.log"
(cd "$build" && cpack -G DEB) >"$work/cpack.log" 2>&1 || fail "cpack failed; see $work/cpack.log"

version=$("$build/helping-day" --version | awk '{ print $2 }')
deb=$build/helping-day_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no $deb; cpack made: $(cd "$build" && ls ./*.deb 2>/dev/null)"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = helping-day ] || fail "the package is named '$(field Package)'"
[ "$(field Version)" = "$version" ] || fail "the package's version $(field Version) is not the game's $version"
[ "$(field Section)" = games ] || fail "the package's section is '$(field Section)'"
# dpkg-shlibdeps found a package for every library the binary names (the file ldd finds for it,
# under /lib or /usr/lib, whichever dpkg recorded).
depends=$(field Depends)
while read -r library path; do
  owner=$(dpkg -S "$path" 2>/dev/null || dpkg -S "${path/#\/usr\/lib\//\/lib\/}" 2>/dev/null ||
    dpkg -S "${path/#\/lib\//\/usr\/lib\/}" 2>/dev/null || true)
  owner=${owner%%:*}
  [ -n "$owner" ] || fail "no installed package holds $path"
  [[ ", $depends," == *", $owner "* ]] || fail "Depends lacks $owner (for $library): $depends"
done < <(ldd "$build/helping-day" | awk -v needed="$(objdump -p "$build/helping-day" | awk '$1 == "NEEDED" { print $2 }')" \
  'BEGIN { split(needed, n, "\n"); for (i in n) want[n[i]] = 1 } $2 == "=>" && ($1 in want) { print $1, $3 }')

dpkg-deb -c "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$work/contents.txt"
id=org.helpingday.HelpingDay
for path in /usr/games/helping-day /usr/share/helping-day/ /usr/share/applications/$id.desktop \
  /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/256x256/apps/$id.png \
  /usr/share/man/man6/helping-day.6.gz /usr/share/bash-completion/completions/helping-day \
  /usr/share/doc/helping-day/copyright /usr/share/doc/helping-day/changelog.gz; do
  grep -qxF "$path" "$work/contents.txt" || fail "the package has no $path"
done
outside=$(grep -vx '/usr/' "$work/contents.txt" | grep -v '^/usr/\(games\|share\)/' | paste -sd ' ' || true)
[ -z "$outside" ] || fail "the package installs outside /usr/games and /usr/share: $outside"

# No error and no warning; the information tags are shown, not counted.
lintian --fail-on error,warning --display-info "$deb" >"$work/lintian.txt" 2>"$work/lintian.err" ||
  fail "lintian: $(cat "$work/lintian.txt" "$work/lintian.err")"
cat "$work/lintian.txt"

root=$work/root
dpkg-deb -x "$deb" "$root"
zcat "$root/usr/share/doc/helping-day/changelog.gz" >"$work/changelog"
[ "$(dpkg-parsechangelog -l "$work/changelog" -S Version)" = "$version" ] ||
  fail "the changelog's latest entry is not version $version"

# The unpacked game plays a scene from its own tree, as it would from /usr.
printf 'wait 2\nscreenshot %s\n' "$work/shot.png" >"$work/script.txt"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$root/usr/games/helping-day" --headless \
  --start-scene GamePlaySceneShoping --script "$work/script.txt" --trace "$work/trace.jsonl" \
  --data-dir "$work/data" 2>"$work/stderr.txt" || fail "the unpacked game failed; see $work/stderr.txt"
grep -qF "\"text\":\"assets from $root/usr/share/helping-day/\"" "$work/trace.jsonl" ||
  fail "the unpacked game did not take its assets from /usr/share/helping-day"
grep -qF '"name":"GamePlaySceneShoping","phase":"ready"' "$work/trace.jsonl" ||
  fail "the shopping scene never became ready"
grep -qF '"type":"effect"' "$work/trace.jsonl" || fail "the shopping scene played no sound"
[ -s "$work/shot.png" ] || fail "no screenshot of the shopping scene"
if grep -q "missing file" "$work/trace.jsonl"; then fail "the unpacked game misses files"; fi
echo "built, linted and played $deb"
