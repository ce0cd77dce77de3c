# Two entry points: `make demo` runs the console program on the sample,
# `make test` builds the test configuration and runs every test.
# Both install the Debian packages they need first. `.ci/run` runs these
# and the targets below, and shows where its time goes.

JOBS ?= $(shell nproc)
BUILD ?= build
# Passed to every ctest run: CTEST_ARGS="-R base_tests" runs only those.
CTEST_ARGS ?=
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_COMPILERCHECK := content

.PHONY: demo test deps release-tree release testbuild bench bench-smoke release-test fuzz format check-format clean

deps:
	@bash tools/install-deps.sh

# One Release tree holds the program, the benchmarks and the tests that also
# run optimised: what they share is compiled once. Each target
# below builds only what it needs from it. Like the test and fuzz trees it
# compiles in batches; the readers' tests run in it to check the optimised
# code.
release-tree: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSMIRA_BENCH=ON -DOSMIRA_TESTS=ON \
	  -DOSMIRA_TESTS_RELEASE_TREE_ONLY=ON

release: release-tree
	cmake --build $(BUILD)/release -j $(JOBS) --target osmiracon

# Camera-recorder pictures need an X display: without one the demo runs on
# a virtual display of its own.
demo: release
	if [ -n "$$DISPLAY" ]; then $(BUILD)/release/console/osmiracon -ni -m examples/demo/demo.vynmcr; \
	else tools/with-xvfb.sh $(BUILD)/release/console/osmiracon -ni -m examples/demo/demo.vynmcr; fi

bench: release-tree
	cmake --build $(BUILD)/release -j $(JOBS) --target osmira_benchmarks

# Every benchmark program once, each benchmark a single time.
bench-smoke: bench
	ctest --test-dir $(BUILD)/release -L benchmark_smoke --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# The tests that also run optimised: the kernels with run-time clones, which
# the sanitised build has not, and the file readers.
release-test: release-tree
	cmake --build $(BUILD)/release -j $(JOBS) --target osmira_tests
	ctest --test-dir $(BUILD)/release -L release_tree --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# -Og: the sanitised code runs about as fast as at -O1 and builds in half
# the time, which is most of a cold run of the tests. -g1 keeps the line
# tables the sanitisers' reports need and leaves out the variables' debug
# information, a fifth of the compile time; TEST_DEBUG=-g for a debugger.
TEST_DEBUG ?= -g1
testbuild: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$(TEST_DEBUG) -Og" \
	  -DOSMIRA_SANITIZE=ON -DOSMIRA_SHARED_LIBS=ON
	cmake --build $(BUILD)/test -j $(JOBS)

test: testbuild
	ctest --test-dir $(BUILD)/test --output-on-failure -j $(JOBS) $(CTEST_ARGS)

# clang-format over the project's C++ sources (tools/format.sh says which).
format:
	@bash tools/format.sh

check-format:
	@bash tools/format.sh --check

# The fuzz harnesses (file readers, model front end, value files), built with
# clang in build/fuzz, each run for FUZZ_SECONDS from the real files, the
# case files and small generated seeds.
FUZZ_SECONDS ?= 60
fuzz: deps
	FUZZ_BUILD=$(CURDIR)/$(BUILD)/fuzz FUZZ_SECONDS=$(FUZZ_SECONDS) JOBS=$(JOBS) bash tests/fuzz/run_fuzz.sh

clean:
	rm -rf $(BUILD)
