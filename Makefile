# `make test` installs what is missing, builds, and runs every suite; its unit tests run once, in
# the sanitizer build (`make test-unit` runs them in the RelWithDebInfo build). `make run` builds
# what is missing and starts the program. `make bench` runs the benchmarks in a Release build;
# `make bench-desktop` those of the real program under Xvfb.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build-asan
RELEASE_BUILD := build-release
# Seconds per fuzz target: 60 where the targets all run at once, fewer on a small machine, so the
# stage keeps about a minute.
FUZZ_SECONDS ?= $(shell echo $$(( $(JOBS) >= 5 ? 60 : 12 * $(JOBS) )))
FUZZ_TARGETS := render_fuzz validate_fuzz json_fuzz url_guard_fuzz image_reply_fuzz menu_tree_fuzz
# What the browser suite and the desktop checks run, without the test programs.
PROGRAMS := quorvel quorvel-automation quorvel-invoke quorvel-page-policy fake-model-stream \
  quorvel-drag-source

.PHONY: deps configure build programs run test test-unit test-asan test-fuzz test-web test-desktop bench bench-desktop check-format

deps:
	@./scripts/install-deps
	@./scripts/install-shell-deps
	@./scripts/install-web-deps

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j$(JOBS)

programs: configure
	cmake --build $(BUILD) -j$(JOBS) --target $(PROGRAMS)

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j$(JOBS)

test-asan: deps
	CC=clang CXX=clang++ cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug \
	  -DQUORVEL_SANITIZE=ON -DQUORVEL_FUZZ=ON -DQUORVEL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j$(JOBS)
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j$(JOBS)

# Each target runs for FUZZ_SECONDS; they run side by side, one per core.
test-fuzz: test-asan
	./scripts/run-fuzz $(ASAN_BUILD) $(FUZZ_SECONDS) $(JOBS) $(FUZZ_TARGETS)

test-web: programs
	QUORVEL_INVOKE=$(CURDIR)/$(BUILD)/quorvel-invoke ./scripts/test-web

test-desktop: programs
	./scripts/test-desktop $(BUILD)

test: check-format test-asan test-fuzz test-web test-desktop

# Formatting of the C++ and web sources (.clang-format, web/.prettierrc.json).
check-format: deps
	./scripts/check-format

run: build
	./$(BUILD)/quorvel

bench: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target engine_bench outbound_bench json_bench menu_bench
	$(RELEASE_BUILD)/bench/engine_bench
	$(RELEASE_BUILD)/bench/outbound_bench
	$(RELEASE_BUILD)/bench/json_bench
	$(RELEASE_BUILD)/bench/menu_bench
	cmake --build $(RELEASE_BUILD) -j$(JOBS) --target quorvel-invoke article_text
	./bench/setup-invoke-bench
	python3 bench/invoke_vs_cmark.py $(RELEASE_BUILD)

# The real program under Xvfb: start-up, first preview and memory, then preview latency. No
# auto-repeat (-r), as in the desktop checks: a key's release that comes late types it again.
bench-desktop: deps
	cmake -S . -B $(RELEASE_BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORVEL_BENCH=ON
	cmake --build $(RELEASE_BUILD) -j$(JOBS)
	NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" \
	  python3 bench/desktop_startup.py $(RELEASE_BUILD)
	NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -r" \
	  python3 bench/desktop_preview_latency.py $(RELEASE_BUILD)
	NO_AT_BRIDGE=1 xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp -r" \
	  python3 bench/desktop_typing_latency.py $(RELEASE_BUILD)
