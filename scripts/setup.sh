# Shared set-up for ./play and ./test: installs any missing Debian packages
# (with sudo when not root), then configures and builds a preset.
set -euo pipefail

HD_PACKAGES=(
  cmake g++ make pkg-config
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libpugixml-dev nlohmann-json3-dev libcurl4-openssl-dev libsqlite3-dev
  libcairo2-dev espeak-ng lame fonts-dejavu-core
  openjdk-17-jdk-headless default-jdk-headless openssl
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb
)

hd_install_packages() {
  local missing=()
  for p in "${HD_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

hd_jobs() {
  local n
  n=$(nproc 2>/dev/null || echo 2)
  echo "$n"
}

# Configures and builds one preset ("default" or "sanitize").
hd_build() {
  local preset=$1
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$(hd_jobs)"
}
