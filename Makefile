# The commands of the README: `make play`, `make test`, `make web` and `make web-serve`.
# All install what is missing first. CI (CI=true) treats warnings as errors.
JOBS ?= $(shell nproc)
ON_CI := $(filter true 1,$(CI))
WERROR := $(if $(ON_CI),ON,OFF)
# CI builds the optimised tree without debug info: a fifth less compile time.
CMAKE_FLAGS := -DHR_WERROR=$(WERROR) $(if $(ON_CI),"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")

.PHONY: play test deps build build-asan test-dev test-asan fuzz tsan bench clean \
	web web-serve web-node test-web-node test-web

play: deps build
	./build/dev/heavyroute

test: deps test-dev test-asan test-web-node test-web
	$(MAKE) fuzz

deps:
	./scripts/install-deps.sh

build:
	cmake --preset dev $(CMAKE_FLAGS) >/dev/null
	cmake --build build/dev -j $(JOBS)

build-asan:
	cmake --preset asan $(CMAKE_FLAGS) >/dev/null
	cmake --build build/asan -j $(JOBS)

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
	./scripts/fuzz.sh $(FUZZ_SECONDS)

# The advert scenarios and the monkey under ThreadSanitizer (build/tsan); not part of
# `make test`.
tsan: deps
	./scripts/tsan.sh

# Every performance figure beside its goal (build/bench, median of RUNS runs, default 3;
# table also in build/bench/results.txt); not part of `make test`.
bench: deps
	./bench/run_all.sh --runs $(or $(RUNS),3)

clean:
	rm -rf build
