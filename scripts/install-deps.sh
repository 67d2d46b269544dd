#!/usr/bin/env bash
# Installs the Debian 12 packages heavyroute builds and tests with; installs only what is
# missing, with sudo when not root. Used by `make play`, `make test` and `make web`.
#
#   scripts/install-deps.sh [--bench] [--tidy] [--tools] [--list]
#
# With no option: what the build and `make test` use, nothing more. The options add the
# packages of one opt-in job each; --list prints the chosen packages and installs nothing.
#
# The web build also needs Bullet and Dear ImGui as sources (the Debian packages hold
# them built for this machine only): they are fetched once with `apt-get source` into
# build/deps/src, through a private apt configuration in build/deps/apt that lists the
# machine's own package sources as source archives. The system's apt setup is not touched.
# The browser test's puppeteer-core comes from the npm registry (tests/web, `npm ci`).
set -euo pipefail
cd "$(dirname "$0")/.."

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
  # The web builds and their tests (`make web`, run by `make test`): the compiler, Node,
  # the browser the page test drives, dpkg-source for `apt-get source`, python3 for the
  # local server.
  emscripten nodejs chromium dpkg-dev python3
)
# Debian's npm, unless the machine's nodejs brings its own.
command -v npm >/dev/null || packages+=(npm)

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
  # Play-testing the client in a window under Xvfb with scripted keys.
  xdotool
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
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -q
  $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# --- Sources for the web build ------------------------------------------------------
# source package, version, the folder it unpacks to
web_sources=(
  "bullet 3.24+dfsg-2 bullet-3.24+dfsg"
  "imgui 1.86+ds-1 imgui-1.86+ds"
)
deps=build/deps
need_fetch=0
for s in "${web_sources[@]}"; do
  read -r _ _ dir <<<"$s"
  [ -f "$deps/src/$dir/.fetched" ] || need_fetch=1
done

if [ $need_fetch = 1 ]; then
  apt_dir="$deps/apt"
  rm -rf "$apt_dir"
  mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/src"
  : >"$apt_dir/sources.list"
  # The same addresses as the machine's binary archives, as source archives.
  eval "$(apt-config shell sys_list Dir::Etc::sourcelist/f sys_parts Dir::Etc::sourceparts/d)"
  if [ -f "$sys_list" ]; then
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$sys_list" >"$apt_dir/sources.list"
  fi
  for f in "$sys_parts"*.list; do
    [ -f "$f" ] || continue
    sed -n 's/^[[:space:]]*deb\([[:space:]]\)/deb-src\1/p' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  for f in "$sys_parts"*.sources; do
    [ -f "$f" ] || continue
    awk 'tolower($1) == "types:" { found = 0; for (i = 2; i <= NF; i++) if ($i == "deb") found = 1;
                                    if (found) { print "Types: deb-src"; next } }
         { print }' "$f" >"$apt_dir/sources.list.d/$(basename "$f")"
  done
  apt_opts=(
    -o "Dir::Etc::SourceList=$PWD/$apt_dir/sources.list"
    -o "Dir::Etc::SourceParts=$PWD/$apt_dir/sources.list.d"
    -o "Dir::State::Lists=$PWD/$apt_dir/lists"
    -o "Dir::Cache=$PWD/$apt_dir/cache"
    -o "Debug::NoLocking=1"
    -o "APT::Sandbox::User=root"
  )
  echo "Fetching the web build's sources (Bullet, Dear ImGui) with apt-get source"
  apt-get -q "${apt_opts[@]}" update
  for s in "${web_sources[@]}"; do
    read -r pkg version dir <<<"$s"
    [ -f "$deps/src/$dir/.fetched" ] && continue
    rm -rf "${deps:?}/src/$dir"
    (cd "$deps/src" && apt-get -q "${apt_opts[@]}" source --only-source "$pkg=$version")
    [ -d "$deps/src/$dir" ] || { echo "install-deps: $pkg $version did not unpack to $dir" >&2; exit 1; }
    touch "$deps/src/$dir/.fetched"
  done
  rm -f "$deps"/src/*.dsc "$deps"/src/*.tar.* 
fi

# --- The browser test's driver -------------------------------------------------------
if [ ! -f tests/web/node_modules/.package-lock.json ] || [ tests/web/package-lock.json -nt tests/web/node_modules/.package-lock.json ]; then
  # puppeteer-core drives the installed chromium; it downloads no browser.
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi
