# The two commands a user needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build-asan
WEB_BUILD ?= build-web
# Debian's emscripten finds its JavaScript tools' modules only through this.
EM_ENV = NODE_PATH=/usr/share/nodejs
PREFIX ?= /usr/local
DESTDIR ?=
DEB_BUILD ?= build-deb

.PHONY: all deps configure build run test bench clean fuzz sanitize sanitize-shows soak install install-built uninstall deb web serve test-web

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

# The executable (stripped), its manual page, a desktop entry and an icon
# under $(DESTDIR)$(PREFIX); the files are those of CMake's install rules.
install: build
	@$(MAKE) --no-print-directory install-built
install-built:
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

INSTALLED = bin/beatflash share/man/man6/beatflash.6 share/applications/beatflash.desktop \
	share/icons/hicolor/256x256/apps/beatflash.png
uninstall:
	rm -f $(addprefix "$(DESTDIR)$(PREFIX)"/,$(INSTALLED))

# The Debian package, built by dpkg-buildpackage from a copy of the tree:
# $(DEB_BUILD)/beatflash_<version>_<arch>.deb and its -dbgsym package.
deb:
	JOBS=$(JOBS) bash scripts/build-deb.sh $(DEB_BUILD)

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

# The show as a web page, built with Debian's emscripten: the files a site
# serves, and nothing else, in $(WEB_BUILD)/site/ (with .gz and .br copies).
# The native build draws the icon and the link-preview picture.
# SITE_URL=https://host/path/ gives the preview an absolute address.
SITE_URL ?=
web: configure
	cmake --build $(BUILD) -j $(JOBS) --target beatflash title_icon_png
	@$(EM_ENV) emcmake cmake -S web -B $(WEB_BUILD) -G Ninja -DBEATFLASH_NATIVE=$(abspath $(BUILD)) \
	  -DBEATFLASH_SITE_URL=$(SITE_URL) > /dev/null
	$(EM_ENV) cmake --build $(WEB_BUILD) -j $(JOBS)

SERVE_PORT ?= 8000
serve: web
	@echo "beatflash: http://127.0.0.1:$(SERVE_PORT)/"
	python3 -m http.server $(SERVE_PORT) --bind 127.0.0.1 --directory $(WEB_BUILD)/site

# The site folder, and the page in headless Chromium and Firefox, with a
# sound device and without, against the native program's screenshots;
# PAGE_PNG=docs/web-page.png also takes the README's picture of the page.
test-web: build web
	bash tests/web/run.sh $(WEB_BUILD)/site $(BUILD)/beatflash $(PAGE_PNG)
