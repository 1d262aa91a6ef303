# The two commands a user needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
ASAN_BUILD ?= build-asan

.PHONY: all deps configure build run test bench clean fuzz sanitize sanitize-shows soak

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
