#!/usr/bin/env bash
# Installs the Debian 12 packages heavyroute builds and tests with; installs only what is
# missing, with sudo when not root. Used by `make play` and `make test`.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libglm-dev libbullet-dev libtinygltf-dev libcli11-dev
  libsdl2-dev libimgui-dev libopenal-dev libepoxy-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri
  xvfb xauth clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
