# The whole set-up: `make run` plays, `make test` checks. Both install what is missing first.
# The four builds are the presets of CMakePresets.json (run, test, bench, fuzz), each in build/<name>.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps run test bench fuzz format build-run build-test build-bench clean

deps:
	@bash scripts/install-deps.sh

build/%/build.ninja: | deps
	cmake --preset $*

build-run: deps build/run/build.ninja
	cmake --build --preset run -j $(JOBS)

run: build-run
	./build/run/app/carfactory $(ARGS)

build-test: deps build/test/build.ninja
	cmake --build --preset test -j $(JOBS)

test: build-test
	ctest --preset test -j $(JOBS)

build-bench: deps build/bench/build.ninja
	cmake --build --preset bench -j $(JOBS)

bench: build-bench
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

fuzz: deps build/fuzz/build.ninja
	cmake --build --preset fuzz -j $(JOBS)

# Formats every C++ source the project tracks with the root .clang-format.
format: deps
	git ls-files -z '*.cpp' '*.hpp' | xargs -0 clang-format -i

clean:
	rm -rf build
