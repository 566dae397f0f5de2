# Wraps the CMake build: `make` builds the six programs into build/bin/, `make test` runs every test.
# `make test SANITIZE=1` builds into build-sanitize/ with AddressSanitizer and UBSan and runs the suite there.

ifeq ($(SANITIZE),1)
BUILD ?= build-sanitize
CMAKE_FLAGS += -DTOOLCHAIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
BUILD ?= build
CMAKE_FLAGS += -DCMAKE_BUILD_TYPE=RelWithDebInfo
endif
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PREFIX ?= /usr/local

.PHONY: all test deps clean demo install package bench fuzz

all: deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Installs what a fresh Debian machine lacks when run as root; otherwise names it in one line.
deps:
	@sh tests/deps.sh

# Builds quietly (one line a step), then runs the example project along the toolchain's road.
demo: deps
	@CMAKE_FLAGS="$(CMAKE_FLAGS)" JOBS=$(JOBS) bash examples/demo.sh $(BUILD)

install: all
	cmake --install $(BUILD) --prefix $(PREFIX)

# The Debian package, built in $(BUILD)/package/ (packaging/make-deb.sh).
package: deps
	@bash packaging/make-deb.sh $(BUILD)/package

# Every benchmark beside its peer; the table goes to bench/RESULTS.md.
bench: all
	@bash bench/run_all.sh $(BUILD)

# Fuzzes every program's input for FUZZ_TIME seconds each (AFL++, with the sanitizers).
FUZZ_TIME ?= 600
fuzz:
	@bash tests/fuzz/run.sh $(FUZZ_TIME)

clean:
	rm -rf build build-sanitize build-fuzz
