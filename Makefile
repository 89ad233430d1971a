# The two commands of the README:
#   make run    sets up, builds and runs the game
#   make test   sets up, builds (with AddressSanitizer and UBSan) and runs the whole test suite
JOBS ?= $(shell nproc)
ARGS ?=

.PHONY: run test setup build build-test bench clean

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJEXARO_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/jexaro $(ARGS)

build-test: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DJEXARO_SANITIZE=ON -DJEXARO_BENCH=OFF >/dev/null
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

bench: build
	@for b in build/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-test
