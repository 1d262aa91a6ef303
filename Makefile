# The two commands a user needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: all deps configure build run test bench clean fuzz sanitize sanitize-shows soak install install-built uninstall

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: CMakeLists.txt
	cmake -S . -B $(BUILD) -G Ninja

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@bash scripts/run-show.sh $(BUILD) $(ARGS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# The executable, its manual page, a desktop entry and an icon under
# $(DESTDIR)$(PREFIX); the files are those of CMake's install rules.
install: build
	@$(MAKE) --no-print-directory install-built
install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

INSTALLED = bin/beatflash share/man/man6/beatflash.6 share/applications/beatflash.desktop \
	share/icons/hicolor/256x256/apps/beatflash.png
uninstall:
	rm -f $(addprefix "$(DESTDIR)$(PREFIX)"/,$(INSTALLED))

bench: build
	@bash bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD)

fuzz: deps
	bash fuzz/run.sh $(FUZZ_SECONDS)

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DBEATFLASH_SANITIZE=ON -DBEATFLASH_WINDOW=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# The normal show and the hidden part, whole, on the sanitizer build.
sanitize-shows: sanitize
	bash scripts/sanitizer-shows.sh $(ASAN_BUILD)

# Every module of the modules folder as the show's music, to the end.
soak: sanitize
	bash scripts/soak-modules.sh $(ASAN_BUILD)
