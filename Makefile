# Two entry points: `make demo` runs the console program on the sample,
# `make test` builds the test configuration and runs every test.
# Both install the Debian packages they need first.

JOBS ?= $(shell nproc)
BUILD ?= build
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
export CCACHE_COMPILERCHECK := content

.PHONY: demo test deps release testbuild bench fuzz clean

deps:
	@bash tools/install-deps.sh

release: deps
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSMIRA_TESTS=OFF
	cmake --build $(BUILD)/release -j $(JOBS)

demo: release
	$(BUILD)/release/console/osmiracon -ni -m examples/demo/demo.vynmcr

# -Og: the sanitised code runs about as fast as at -O1 and builds in half
# the time, which is most of a cold run of the tests.
testbuild: deps
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -Og" \
	  -DCMAKE_C_FLAGS_DEBUG="-g -Og" -DOSMIRA_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)

test: testbuild
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

bench: deps
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DOSMIRA_TESTS=OFF -DOSMIRA_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)

# The file readers' fuzz harnesses, built with clang in build/fuzz, each run
# for 60 s (FUZZ_SECONDS) from the real files and small generated seeds.
fuzz: deps
	FUZZ_BUILD=$(CURDIR)/$(BUILD)/fuzz JOBS=$(JOBS) bash tests/fuzz/run_fuzz.sh

clean:
	rm -rf $(BUILD)
