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
else ifeq ($(BUILD),clang)
# The optimised build with clang.
TEST_DIR := build/clang
TEST_FLAGS := -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
	-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
else ifeq ($(BUILD),debian)
# As a Debian package builds it: the flags of dpkg-buildflags with every
# hardening on and _FORTIFY_SOURCE=3, no build type of CMake's, so -O2
# and no link-time optimisation.
TEST_DIR := build/debian
DEBIAN_FLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
TEST_ENV = CFLAGS="$$($(DEBIAN_FLAGS) CFLAGS) $$($(DEBIAN_FLAGS) CPPFLAGS | sed 's/_FORTIFY_SOURCE=2/_FORTIFY_SOURCE=3/')" \
	CXXFLAGS="$$($(DEBIAN_FLAGS) CXXFLAGS) $$($(DEBIAN_FLAGS) CPPFLAGS | sed 's/_FORTIFY_SOURCE=2/_FORTIFY_SOURCE=3/')" \
	LDFLAGS="$$($(DEBIAN_FLAGS) LDFLAGS)"
TEST_FLAGS := -DCMAKE_BUILD_TYPE=None -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
else ifeq ($(BUILD),small)
# Optimised for size.
TEST_DIR := build/small
TEST_FLAGS := -DCMAKE_BUILD_TYPE=MinSizeRel -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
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
	$(TEST_ENV) cmake -S . -B $(TEST_DIR) -DBUILD_TESTING=ON $(TEST_FLAGS)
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
