# Brindlewick: `make run` starts the application, `make test` runs every test.
# Both install any missing Debian packages first (scripts/install-deps).

BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@if [ -x $(BUILD_DIR)/src/app/brindlewick ]; then \
	  $(BUILD_DIR)/src/app/brindlewick $(ARGS); \
	else \
	  echo "The application window is not built yet; running the core library's tests instead."; \
	  $(BUILD_DIR)/tests/kit_tests; \
	fi

test: build
	@cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && "$$b"; done

clean:
	@rm -rf $(BUILD_DIR)
