#!/usr/bin/env bash
# Installs the Debian 12 packages heavyroute builds and tests with; installs only what is
# missing, with sudo when not root. Used by `make play` and `make test`.
#
#   scripts/install-deps.sh [--bench] [--tidy] [--tools] [--list]
#
# With no option: what the build and `make test` use, nothing more. The options add the
# packages of one opt-in job each; --list prints the chosen packages and installs nothing.
set -euo pipefail

# The build (game, unit tests, benchmarks, fuzz targets) and `make test`. A package
# belongs here only when a CMake file includes it or a test runs it.
packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libbullet-dev libtinygltf-dev libcli11-dev
  libsdl2-dev libimgui-dev libopenal-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core
  # The client's tests draw on Mesa's software renderer through SDL's offscreen driver.
  libgl1-mesa-dri
  # `make fuzz` (run by `make test`) and `make format-check` (its first step).
  clang-14 libclang-rt-14-dev clang-format-14
)

# `make bench` (bench/run_all.sh): its table is made by python3, peak memory by GNU time,
# the client's window figures under Xvfb.
bench_packages=(python3 time xvfb xauth)

# `make tidy`.
tidy_packages=(clang-tidy-14)

# Programs that remake committed files (tools/, docs/screenshots/): never needed to
# build, play or test.
tool_packages=(
  sox espeak-ng python3
  xvfb xauth
  # `make art`: the models, made headless in Blender, whose glTF exporter needs numpy.
  blender python3-numpy
)

chosen=("${packages[@]}")
list_only=0
for arg in "$@"; do
  case "$arg" in
    --bench) chosen+=("${bench_packages[@]}") ;;
    --tidy) chosen+=("${tidy_packages[@]}") ;;
    --tools) chosen+=("${tool_packages[@]}") ;;
    --list) list_only=1 ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "install-deps.sh: unknown option '$arg' (try --help)" >&2; exit 2 ;;
  esac
done

if [ "$list_only" = 1 ]; then
  printf '%s\n' "${chosen[@]}" | sort -u
  exit 0
fi

missing=()
for p in $(printf '%s\n' "${chosen[@]}" | sort -u); do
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
