# The two commands of the README:
#   make run    sets up, builds and runs the game
#   make test   sets up, builds (with AddressSanitizer and UBSan) and runs the whole test suite
#   make fuzz   builds the fuzzing harnesses with clang and runs each for FUZZ_SECONDS
JOBS ?= $(shell nproc)
ARGS ?=
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= $(JOBS)

.PHONY: run test setup build build-test bench package clean fuzz build-fuzz

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJEXARO_TESTS=OFF >/dev/null
	cmake --build build -j $(JOBS)

# The publisher's services server and the room server of the two-player race run beside the game
# and stop with it; without the services server (port taken, or stopped) the game takes its
# offline road, without the room server the race finds nobody.
run: build
	@rm -f build/services.port build/rooms.port; \
	./build/jexaro_services_server --port 8765 --port-file build/services.port --store build/collected.db & server=$$!; \
	./build/jexaro_room_server --port 5055 --port-file build/rooms.port & rooms=$$!; \
	trap 'kill $$server $$rooms 2>/dev/null; wait $$server $$rooms 2>/dev/null; rm -f build/services.port build/rooms.port' EXIT; \
	for i in $$(seq 50); do [ -s build/services.port ] && [ -s build/rooms.port ] && break; kill -0 $$server 2>/dev/null || break; sleep 0.1; done; \
	./build/jexaro $(ARGS)

build-test: setup
	cmake -S . -B build-test -DCMAKE_BUILD_TYPE=Debug -DJEXARO_SANITIZE=ON -DJEXARO_BENCH=OFF >/dev/null
	cmake --build build-test -j $(JOBS)

test: build-test
	cd build-test && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --output-on-failure -j $(JOBS) --timeout 300

# A Debian package of the game and its servers, from a Release build of its own (no tests, no
# benchmarks): build-package/jexaro_<version>_<arch>.deb.
package: setup
	cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DJEXARO_TESTS=OFF -DJEXARO_BENCH=OFF >/dev/null
	cmake --build build-package -j $(JOBS)
	cd build-package && cpack -G DEB

# Every reader of outside input under libFuzzer, ASan and UBSan, FUZZ_JOBS harnesses at a time.
build-fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DJEXARO_FUZZ=ON \
	  -DJEXARO_TESTS=OFF -DJEXARO_BENCH=OFF >/dev/null
	cmake --build build-fuzz -j $(JOBS) --target fuzzers

fuzz: build-fuzz
	bash scripts/fuzz build-fuzz $(FUZZ_SECONDS) $(FUZZ_JOBS)

bench: build
	@for b in build/*_bench; do echo "== $$b"; $$b; done

clean:
	rm -rf build build-test build-package build-fuzz
