# Thin wrapper around CMake: `make run` and `make test` are all a new
# machine needs.

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
ARGS ?=
SAMPLE_LIBRARY := $(CURDIR)/examples/library/

RELEASE_DIR := build/release
ifeq ($(SANITIZE),1)
TEST_DIR := build/sanitize
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=ON -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else ifeq ($(SANITIZE),thread)
TEST_DIR := build/tsan
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Debug -DZORV_SANITIZE=thread -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else
# The optimised build that ships (Release, with link-time optimisation).
TEST_DIR := build/test
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
endif

.PHONY: all run test release programs clean

all: release

# Configured each time, so a build folder made by an older checkout learns
# the targets added since.
CONFIGURE_RELEASE := cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null

release:
	$(CONFIGURE_RELEASE)
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target ZORV

# ZORV, and zorvbook beside it (build/release/zorvbook) where its libraries
# are installed.
programs:
	$(CONFIGURE_RELEASE)
	cmake --build $(RELEASE_DIR) -j $(JOBS) --target programs

run: programs
	./$(RELEASE_DIR)/ZORV -libdir=$(SAMPLE_LIBRARY) $(ARGS)

test:
	cmake -S . -B $(TEST_DIR) -DBUILD_TESTING=ON $(TEST_FLAGS)
	cmake --build $(TEST_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_DIR) --output-on-failure -j $(JOBS)

clean:
	rm -rf build

PREFIX ?= /usr/local
PACKAGE_DIR := build/package
.PHONY: install uninstall bench package
install: release
	cmake --build $(RELEASE_DIR) -j $(JOBS)
	cmake/install.sh $(RELEASE_DIR) "$(PREFIX)" "$(DESTDIR)"

uninstall:
	@test -f $(RELEASE_DIR)/install_manifest.txt || { echo "make uninstall: nothing installed from $(RELEASE_DIR)" >&2; exit 1; }
	cmake/uninstall.sh $(RELEASE_DIR)/install_manifest.txt

bench: programs
	bench/run.sh

# A Debian package in build/package/. With SOURCE_DATE_EPOCH set, two builds
# from one commit give the same bytes.
package:
	cmake -S . -B $(PACKAGE_DIR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack -G DEB
