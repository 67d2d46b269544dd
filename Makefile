# The two commands of the README: `make play` and `make test`. Both install what is
# missing first. CI (CI=true) treats warnings as errors.
JOBS ?= $(shell nproc)
ON_CI := $(filter true 1,$(CI))
WERROR := $(if $(ON_CI),ON,OFF)
# CI builds the optimised tree without debug info: a fifth less compile time.
CMAKE_FLAGS := -DHR_WERROR=$(WERROR) $(if $(ON_CI),"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")

.PHONY: play test deps build build-asan test-dev test-asan fuzz tsan bench art clean

play: deps build
	./build/dev/heavyroute

test: deps test-dev test-asan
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

# Remakes the models under assets/models/ with Blender (tools only; the .glb files are
# committed). Same bytes on every run.
art:
	./tools/art/make_all.sh

clean:
	rm -rf build
