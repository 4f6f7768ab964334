# Flipdrive — the two commands a player or CI needs are `make play` and `make test`.
# Every target first makes sure the Debian packages the build needs are installed.

BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
SANITIZE ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=

ifneq ($(SANITIZE),)
  BUILD_DIR := build-san
endif

CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DFLIPDRIVE_SANITIZE=$(SANITIZE)
# ccache, where the machine has it, makes rebuilds of several checkouts cheap.
ifneq ($(shell command -v ccache 2>/dev/null),)
  CMAKE_FLAGS += -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache
endif

.PHONY: setup configure build test play bench fuzz format clean web web-test serve-web level-pictures

setup:
	@./tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || [ "$$(cat $(BUILD_DIR)/.sanitize 2>/dev/null)" != "$(SANITIZE)" ]; then \
	  cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null && echo "$(SANITIZE)" > $(BUILD_DIR)/.sanitize; fi

# The sanitizer build makes what its tests run (the game and the tests); the benchmarks are
# built and timed by the plain build.
BUILD_TARGETS := $(if $(SANITIZE),--target flipdrive flipdrive_tests,)
build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) $(BUILD_TARGETS)

test: build
	@cd $(BUILD_DIR) && LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0 \
	  ctest --output-on-failure -j $(JOBS) --timeout 600
	@if [ -z "$(SANITIZE)" ] && [ -z "$(NO_WEB)" ]; then $(MAKE) --no-print-directory web-test; fi

# The game for phone browsers, in build-web/ (README: Web build).
web:
	@JOBS=$(JOBS) ./tools/web/build.sh

# The browser tests of the web build, in the system's Chromium.
web-test: web
	@./tools/web/test.sh

# Serves build-web/ to the local network, so a phone on the same Wi-Fi can play it.
WEB_PORT ?= 8080
serve-web: web
	@echo "serving build-web on port $(WEB_PORT): open http://<this machine's address>:$(WEB_PORT)/ on the phone"
	@cd build-web && python3 -m http.server $(WEB_PORT) --bind 0.0.0.0

play: build
	@./$(BUILD_DIR)/flipdrive $(ARGS)

# Without a display the windowed benchmarks run under Xvfb on Mesa's software renderer.
BENCH_WRAP := $(if $(DISPLAY)$(WAYLAND_DISPLAY),,xvfb-run -a -s "-screen 0 1280x720x24" env LIBGL_ALWAYS_SOFTWARE=1)
bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && $(BENCH_WRAP) "$$b" --benchmark_min_time=0.2; done; true

# The level pictures of the selection screen, rendered by the game from each level (320×180
# JPEG under assets/Resources/LevelsImages), in a window on Xvfb's software renderer.
level-pictures: build
	@LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s "-screen 0 1280x720x24" ./$(BUILD_DIR)/flipdrive \
	  --scene LevelPictures --level-pictures assets/Resources/LevelsImages --width 320 --height 180 \
	  --windowed --quality 4

# Fuzz the parsers of outside data for FUZZ_SECONDS each (clang's libFuzzer).
FUZZ_SECONDS ?= 60
fuzz:
	@./tools/setup.sh fuzz
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
	  -DCMAKE_CXX_COMPILER=clang++ -DFLIPDRIVE_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target $$(cd tools/fuzz && ls *.cpp | sed 's/\.cpp$$//')
	@for f in tools/fuzz/*.cpp; do n=$$(basename $$f .cpp); mkdir -p build-fuzz/corpus/$$n; \
	  echo "== $$n"; ./build-fuzz/$$n -max_total_time=$(FUZZ_SECONDS) -max_len=262144 \
	  -artifact_prefix=build-fuzz/$$n- -print_final_stats=1 build-fuzz/corpus/$$n \
	  $$( [ -d tools/fuzz/seeds/$$n ] && echo tools/fuzz/seeds/$$n ) || exit 1; done

format:
	@find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build build-san build-web
