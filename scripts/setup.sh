# Shared set-up for ./play and ./test: installs any missing Debian packages
# (with sudo when not root), then configures and builds.
set -euo pipefail

# What building the game and generating its assets needs: enough for ./play.
HD_GAME_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libcairo2-dev festival festvox-us-slt-hts sox lame fonts-dejavu-core
)
# What building the Debian package needs on top (dpkg-shlibdeps, and file, which CPack runs).
HD_PACKAGE_PACKAGES=(dpkg-dev file)
# What the suite needs on top: the JVM tests, the TLS server, gtest, the benchmarks, the
# fuzzer, a display for windowed runs (with Mesa's OpenGL, for the window bench), the
# freedesktop validators, the Debian package's tools (lintian, man for the manual page and
# bash-completion for the completion) and the speech recognizer that checks the spoken lines.
HD_TEST_PACKAGES=(
  openjdk-17-jdk-headless default-jdk-headless openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb libgl1-mesa-dri
  desktop-file-utils appstream
  "${HD_PACKAGE_PACKAGES[@]}" lintian man-db bash-completion
  pocketsphinx pocketsphinx-en-us
)

# Installs the packages named as arguments that are missing.
hd_install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Build and test jobs: HD_JOBS when set (several builds sharing one machine), else every core.
hd_jobs() {
  if [ -n "${HD_JOBS:-}" ]; then echo "$HD_JOBS"; return; fi
  nproc 2>/dev/null || echo 2
}

# Configures and builds one preset ("default", "sanitize", "tsan" or "release").
hd_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(hd_jobs)"
}

# Builds only the game and its assets, optimised, the way a user's own build goes: no
# tests, no benchmarks, and no warning fails it.
hd_build_game() {
  cmake -S . -B build/play -DCMAKE_BUILD_TYPE=Release -DHD_BUILD_TESTS=OFF -DHD_BUILD_BENCH=OFF >/dev/null
  cmake --build build/play --target helping-day -j "$(hd_jobs)"
}
