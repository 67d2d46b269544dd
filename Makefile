# The commands of the README: `make play`, `make test`, `make web` and `make web-serve`.
# All install what is missing first. CI (CI=true) treats warnings as errors. Every build
# tree is a preset of CMakePresets.json (dev, asan, web-node, web, and in the scripts
# bench, tsan, fuzz).
JOBS ?= $(shell nproc)
ON_CI := $(filter true 1,$(CI))
WERROR := $(if $(ON_CI),ON,OFF)
# CI builds the optimised tree without debug info: a fifth less compile time.
CMAKE_FLAGS := -DHR_WERROR=$(WERROR) $(if $(ON_CI),"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")

.PHONY: play test deps build build-asan test-dev test-asan fuzz tsan bench format format-check tidy art clean \
	web web-serve web-node test-web-node test-web

play: deps build
	./build/dev/heavyroute

# The format check comes first: it takes seconds, the builds take minutes.
test: deps
	$(MAKE) format-check
	$(MAKE) test-dev test-asan test-web-node test-web
	$(MAKE) fuzz

deps:
	./scripts/install-deps.sh

build:
	cmake --preset dev $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset dev -j $(JOBS)

build-asan:
	cmake --preset asan $(CMAKE_FLAGS) >/dev/null
	cmake --build --preset asan -j $(JOBS)

test-dev: build
	ctest --preset dev -j $(JOBS)

test-asan: build-asan
	ctest --preset asan -j $(JOBS)

# The browser build (emscripten, WebGL 2): the site in build/web.
web: deps
	cmake --preset web -DHR_WERROR=$(WERROR) >/dev/null
	cmake --build build/web-tree -j $(JOBS)

# Serves build/web on 127.0.0.1:8080 (WEB_ADDRESS=0.0.0.0 for a phone on your own
# network, WEB_PORT for another port), with the headers for cross-origin isolation.
web-serve: web
	./scripts/serve-web.py --address $(or $(WEB_ADDRESS),127.0.0.1) --port $(or $(WEB_PORT),8080) build/web

# The headless game under Node (build/web-node): the scenario files, the autopilot and the
# monkey, and the autopilot's table beside the native build's.
web-node: deps
	cmake --preset web-node -DHR_WERROR=$(WERROR) >/dev/null
	cmake --build build/web-node -j $(JOBS)

test-web-node: web-node build
	ctest --preset web-node -j $(JOBS)

# The page in headless Chromium, on its own local server.
test-web: web
	node tests/web/browser_test.mjs build/web

# The file readers under libFuzzer (clang, build/fuzz), FUZZ_SECONDS each (default 30).
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh $(FUZZ_SECONDS)

# The advert scenarios and the monkey under ThreadSanitizer (build/tsan); not part of
# `make test`.
tsan: deps
	JOBS=$(JOBS) ./scripts/tsan.sh

# Every performance figure beside its goal (build/bench, median of RUNS runs, default 3;
# table also in build/bench/results.txt); not part of `make test`.
bench:
	./scripts/install-deps.sh --bench
	JOBS=$(JOBS) ./bench/run_all.sh --runs $(or $(RUNS),3)

# The project's C++ files against .clang-format (clang-format 14): `format` rewrites
# them, `format-check` lists those that differ and fails.
format: deps
	./scripts/format.sh

format-check: deps
	./scripts/format.sh --check

# clang-tidy with .clang-tidy over the dev tree's sources; not part of `make test`.
tidy:
	./scripts/install-deps.sh --tidy
	JOBS=$(JOBS) ./scripts/tidy.sh

# Remakes the models under assets/models/ with Blender (tools only; the .glb files are
# committed). Same bytes on every run.
art:
	./scripts/install-deps.sh --tools
	./tools/art/make_all.sh

clean:
	rm -rf build

# Remakes assets/sounds/ (committed; needs Debian's sox, festival and
# festvox-us-slt-hts, which neither building nor playing needs).
.PHONY: sounds
sounds:
	./tools/make_sounds.sh
