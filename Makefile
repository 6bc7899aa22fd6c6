# The two commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=
SANITIZE_BUILD ?= build-sanitize
# Where `make install` puts the programs (bin/ below it).
PREFIX ?= /usr/local

.PHONY: help run test test-sanitize bless build bench install clean

# `make` alone names the two commands.
help:
	@echo "make run     build korvel, korvel-batch and korvel-prep and start korvel in examples/"
	@echo "make test    build and run the whole test suite (unit and end-to-end)"
	@echo "(make bench, make test-sanitize, make bless, make install PREFIX=DIR, make clean: see README.md)"

# Every target first installs (as root) or names the Debian packages it needs,
# then configures. CMake is configured every time: it takes a fraction of a
# second, searches again for whatever a previous configure did not find (a
# package installed since), and mends a build directory whose configure was
# cut off, so that any sequence of these commands ends in a working build.
CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build:
	@tools/need_packages.sh run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program inside examples/, where a worked example survey waits.
# korvel needs SLEEF and no test or benchmark library; the companions are
# built beside it (korvel-prep with GDAL).
run:
	@tools/need_packages.sh run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cd examples && ../$(BUILD)/korvel

# The tests need GoogleTest, and GDAL for korvel-prep: installed when missing
# (as root), and found again by configuring anew.
test:
	@tools/need_packages.sh test
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Rewrites the expected outputs of every end-to-end case folder and of the
# scenarios that keep their own (tests/e2e/bless.sh) from this build's
# programs; `make bless CASES="NAME..."` for some of them. Read the git diff
# before committing it.
bless:
	@tools/need_packages.sh test
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS)
	tests/e2e/bless.sh $(BUILD) $(CASES)

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# (the end-to-end cases run the sanitized korvel). A report ends the process
# with status 86 and so fails its test; leaks are reported too, except in the
# fault cases, which run the program under strace: LeakSanitizer cannot work
# under ptrace and would fail every such run.
SANITIZE_ASAN = halt_on_error=1:exitcode=86:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1
SANITIZE_ENV = UBSAN_OPTIONS=halt_on_error=1:exitcode=86:print_stacktrace=1 ASAN_OPTIONS=$(SANITIZE_ASAN)
UNDER_PTRACE = ^e2e\.fault_

test-sanitize:
	@tools/need_packages.sh test
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEL_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV):detect_leaks=1 ctest --output-on-failure -j $(JOBS) -E '$(UNDER_PTRACE)'
	cd $(SANITIZE_BUILD) && $(SANITIZE_ENV):detect_leaks=0 ctest --output-on-failure -j $(JOBS) -R '$(UNDER_PTRACE)'

# The last benchmark sets korvel-batch beside GMT's grdgravmag3d on a real DEM,
# where GMT is installed (an optional peer: need_packages.sh does not install it).
bench:
	@tools/need_packages.sh bench
	$(CONFIGURE) -DKORVEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/*_bench; do [ -x "$$b" ] && "$$b"; done
	bench/run_survey.sh $(BUILD)
	@if command -v gmt >/dev/null 2>&1; then bench/against_gmt.sh $(BUILD); \
	else echo "bench/against_gmt.sh skipped: GMT is not installed (Debian package gmt)"; fi

# korvel, korvel-batch and korvel-prep into $(PREFIX)/bin (as root for
# /usr/local; `make install PREFIX=~/.local` for one user).
install:
	@tools/need_packages.sh run
	$(CONFIGURE)
	cmake --build $(BUILD) -j $(JOBS) --target programs
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) build-fuzz
