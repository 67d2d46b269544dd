# The two commands of the README: `make play` and `make test`. Both install what is
# missing first. CI (CI=true) treats warnings as errors. Every build tree is a preset of
# CMakePresets.json (dev, asan, and in the scripts bench, tsan, fuzz).
JOBS ?= $(shell nproc)
ON_CI := $(filter true 1,$(CI))
WERROR := $(if $(ON_CI),ON,OFF)
# CI builds the optimised tree without debug info: a fifth less compile time.
CMAKE_FLAGS := -DHR_WERROR=$(WERROR) $(if $(ON_CI),"-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")

.PHONY: play test deps build build-asan test-dev test-asan fuzz tsan bench format format-check tidy art clean

play: deps build
	./build/dev/heavyroute

# The format check comes first: it takes seconds, the builds take minutes.
test: deps
	$(MAKE) format-check
	$(MAKE) test-dev test-asan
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
