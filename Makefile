# The two commands a newcomer needs: `make play` and `make test`.
MAKEFLAGS += --no-print-directory
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
PREFIX ?= /usr/local

.PHONY: play test build deps bench clean check-content install

deps:
	@./tools/install-deps

build: deps
	@cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF >/dev/null
	@cmake --build build/release -j $(JOBS) --target game_and_tools

# The game, its content, a desktop entry and an icon under PREFIX (DESTDIR
# is honoured, for packaging).
install: build
	cmake --install build/release --prefix "$(PREFIX)"

play: build
	./build/release/game $(ARGS)

# Tests build and run under AddressSanitizer (leaks included) and UndefinedBehaviorSanitizer.
test: deps
	@cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON -DGAME_BENCH=OFF >/dev/null
	@cmake --build build/test -j $(JOBS)
	cd build/test && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=ON >/dev/null
	@cmake --build build/bench -j $(JOBS)
	@for b in build/bench/bench/bench_*; do case $$b in */bench_window) continue;; esac; echo "== $$b"; $$b || exit 1; done
	@if command -v xvfb-run >/dev/null; then echo "== bench_window (Xvfb)"; bench/run_window_bench.sh build/bench/bench/bench_window; fi

check-content: build
	./build/release/game --headless --check-content

clean:
	rm -rf build
