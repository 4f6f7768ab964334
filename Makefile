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

.PHONY: setup configure build test play bench format clean

setup:
	@./tools/setup.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || [ "$$(cat $(BUILD_DIR)/.sanitize 2>/dev/null)" != "$(SANITIZE)" ]; then \
	  cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null && echo "$(SANITIZE)" > $(BUILD_DIR)/.sanitize; fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

play: build
	@./$(BUILD_DIR)/flipdrive $(ARGS)

bench: build
	@for b in $(BUILD_DIR)/bench/bench_*; do [ -x "$$b" ] && echo "== $$b" && "$$b" --benchmark_min_time=0.2; done; true

format:
	@find src tests bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	@rm -rf build build-san
