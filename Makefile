# The two commands of the README: `make run` and `make test`. Both install what
# is missing first, so they work on a fresh Debian 12 machine.
BUILD      ?= build
TEST_BUILD ?= build-test
JOBS       ?= $(shell nproc)
CMAKE_ARGS ?=

.PHONY: run test build deps bench fuzz test-sanitize crash-test clean

deps:
	@bash scripts/setup-deps.sh

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQELVIO_BUILD_TESTS=OFF $(CMAKE_ARGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/app/qelvio

test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DQELVIO_BUILD_TESTS=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

bench: deps
	@cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DQELVIO_BUILD_TESTS=OFF -DQELVIO_BUILD_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/*/bench_*; do [ -x "$$b" ] && echo "== $$b" && QT_QPA_PLATFORM=offscreen "$$b"; done

# The crash test at length: a child saving notes is killed CRASH_KILLS times.
CRASH_KILLS ?= 500
crash-test: deps
	@cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Release -DQELVIO_BUILD_TESTS=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target crash_tests store_child
	cd $(TEST_BUILD) && QT_QPA_PLATFORM=offscreen QELVIO_CRASH_KILLS=$(CRASH_KILLS) ./tests/crash/crash_tests

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer; any
# finding (leaks included) fails the test it occurs in.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVIO_BUILD_TESTS=ON -DQELVIO_SANITIZE=ON $(CMAKE_ARGS) >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && QT_QPA_PLATFORM=offscreen $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target under fuzz/, built with clang into $(FUZZ_BUILD) with
# the whole program instrumented, each run for FUZZ_SECONDS from its committed
# seed corpus (fuzz/<folder>/corpus/<target>/ or fuzz/<folder>/corpus/, never
# written to). New inputs go to $(FUZZ_BUILD)/corpus/<target>, findings to
# $(FUZZ_BUILD)/findings. FUZZ_TARGETS="fuzz_rtf ..." runs only those.
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_TARGETS ?=
fuzz: deps
	@command -v clang++ >/dev/null 2>&1 || { [ "$$(id -u)" -eq 0 ] && s= || s=sudo; \
	  DEBIAN_FRONTEND=noninteractive $$s apt-get install -y -qq --no-install-recommends clang >/dev/null; }
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQELVIO_BUILD_TESTS=OFF \
	  -DQELVIO_BUILD_FUZZ=ON -DQELVIO_SANITIZE=ON -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link \
	  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link $(CMAKE_ARGS) >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	@mkdir -p $(FUZZ_BUILD)/findings; failed=; \
	for binary in $(FUZZ_BUILD)/fuzz/*/fuzz_*; do \
	  [ -f "$$binary" ] && [ -x "$$binary" ] || continue; \
	  name=$$(basename "$$binary"); folder=$$(basename "$$(dirname "$$binary")"); \
	  [ -z "$(FUZZ_TARGETS)" ] || echo " $(FUZZ_TARGETS) " | grep -q " $$name " || continue; \
	  seeds=fuzz/$$folder/corpus/$$name; [ -d "$$seeds" ] || seeds=fuzz/$$folder/corpus; \
	  mkdir -p $(FUZZ_BUILD)/corpus/$$name; \
	  echo "== $$name: $(FUZZ_SECONDS) s from $$seeds"; \
	  QT_QPA_PLATFORM=offscreen "$$binary" -max_total_time=$(FUZZ_SECONDS) -timeout=30 -rss_limit_mb=4096 \
	    -print_final_stats=1 -artifact_prefix=$(FUZZ_BUILD)/findings/$$name- \
	    $(FUZZ_BUILD)/corpus/$$name "$$seeds" >$(FUZZ_BUILD)/$$name.log 2>&1 || failed="$$failed $$name"; \
	  grep -E '^(stat::|Done|INFO: -max_total_time)|ERROR|SUMMARY' $(FUZZ_BUILD)/$$name.log | tail -n 20; \
	done; \
	if [ -n "$$failed" ]; then echo "findings in:$$failed (inputs in $(FUZZ_BUILD)/findings)"; exit 1; fi

clean:
	rm -rf $(BUILD) $(TEST_BUILD) build-bench build-fuzz build-sanitize

# The Debian package of the Release build: $(BUILD)/qelvio_<version>-1_<arch>.deb,
# installable with `apt-get install ./<file>.deb`.
.PHONY: package
package: build
	cd $(BUILD) && cpack -G DEB
