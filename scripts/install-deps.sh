#!/usr/bin/env bash
# Installs the Debian 12 packages heavyroute builds and tests with; installs only what is
# missing, with sudo when not root. Used by `make play`, `make test` and `make web`.
#
# The web build also needs Bullet and Dear ImGui as sources (the Debian packages hold
# them built for this machine only): they are fetched once with `apt-get source` into
# build/deps/src, through a private apt configuration in build/deps/apt that lists the
# machine's own package sources as source archives. The system's apt setup is not touched.
# The browser test's puppeteer-core comes from the npm registry (tests/web, `npm ci`).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  nlohmann-json3-dev libglm-dev libbullet-dev libcli11-dev
  libsdl2-dev libimgui-dev libopenal-dev libepoxy-dev libgles-dev libegl-dev libstb-dev fonts-dejavu-core
  libgl1-mesa-dri
  xvfb xauth clang-14 libclang-rt-14-dev
  # the web build and its tests
  emscripten nodejs chromium dpkg-dev
)
# Debian's npm, unless the machine's nodejs brings its own.
command -v npm >/dev/null || packages+=(npm)

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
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
