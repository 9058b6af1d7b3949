# make run: install what is missing, build the game alone, start it.
# make test: install what is missing, build, run every test (and, with CI set, again under the sanitizers).
# make install PREFIX=P DESTDIR=D: build the game alone and install it by the Debian games layout.
# make package: build the game alone and make the .deb (build/quorvane_<version>_<arch>.deb).
BUILD     ?= build
SAN_BUILD ?= build-sanitize
JOBS      ?= $(shell nproc)
PREFIX    ?= /usr/local
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# Sound tests never need a sound card.
export ALSOFT_DRIVERS ?= null

.PHONY: all deps build run install package test test-sanitize clean

all: build

deps:
	@sh tools/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the game and what it needs (the program, the asset packer and the run
# folder's archive); the tests, benchmarks and fuzz targets wait for make test.
# The game finds its assets beside itself in the run folder, whatever the
# working directory.
run: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target quorvane_run -j $(JOBS)
	$(BUILD)/run/quorvane

# An install copies what is built and builds nothing itself: the game and the
# files it installs beside it (icons, desktop entry, metainfo) are built first.
install: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target quorvane_install_files -j $(JOBS)
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

package: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target quorvane_install_files -j $(JOBS)
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 300
	@if [ -n "$${CI:-}" ]; then $(MAKE) --no-print-directory test-sanitize; fi

test-sanitize: deps
	cmake -S . -B $(SAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DQUORVANE_SANITIZE=ON -DQUORVANE_BENCH=OFF
	cmake --build $(SAN_BUILD) -j $(JOBS)
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(JOBS) --timeout 600

clean:
	rm -rf $(BUILD) $(SAN_BUILD)
