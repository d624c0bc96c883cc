# The whole set-up: `make run` plays, `make test` checks. Both install what is missing first.
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: deps run test bench fuzz build-run build-test build-bench clean

deps:
	@bash scripts/install-deps.sh

build/run/build.ninja: | deps
	cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build-run: deps build/run/build.ninja
	cmake --build build/run -j $(JOBS) --target carfactory

run: build-run
	./build/run/app/carfactory $(ARGS)

build/test/build.ninja: | deps
	cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCF_SANITIZE=ON

build-test: deps build/test/build.ninja
	cmake --build build/test -j $(JOBS)

test: build-test
	cd build/test && ctest --output-on-failure -j $(JOBS)

build/bench/build.ninja: | deps
	cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DCF_BENCH=ON

build-bench: deps build/bench/build.ninja
	cmake --build build/bench -j $(JOBS)

bench: build-bench
	@for b in build/bench/bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

build/fuzz/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCF_FUZZ=ON

fuzz: deps build/fuzz/build.ninja
	cmake --build build/fuzz -j $(JOBS) --target fuzz_all

clean:
	rm -rf build
