# The two commands: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?=

.PHONY: run test build bench configure clean

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Starts the program inside examples/, where a worked example survey waits.
run: build
	cd examples && ../$(BUILD)/korvel

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: $(BUILD)/CMakeCache.txt
	cmake -S . -B $(BUILD) -DKORVEL_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	@for b in $(BUILD)/*_bench; do [ -x "$$b" ] && "$$b"; done
	bench/run_survey.sh $(BUILD)

clean:
	rm -rf $(BUILD)
