# Entry points: run, build, extension, test, bench, weaviate-double. Each installs what is missing first.
SHELL := /bin/bash
.DEFAULT_GOAL := build
.PHONY: deps build run extension test test-cpp test-web test-double test-e2e test-extension test-desktop test-sanitize bench weaviate-double

deps:
	@tools/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

# Only the program and its page: the window opens without waiting for the test programs.
run: deps
	cmake --preset default
	cmake --build --preset default --target korvane-ui
	build/bin/korvane-ui

# The page as a browser extension: build/extension/ (load unpacked) and build/korvane-db-extension-<version>.zip.
extension: deps
	npm run --silent build:extension

# The whole suite, cheapest tier first.
test: build
	$(MAKE) test-cpp test-web test-double test-e2e test-extension test-desktop test-sanitize

test-cpp:
	ctest --preset default

# The page's units, and no import circle in its source (types included).
test-web:
	npm run --silent test:circles
	npm run --silent test:web

test-double:
	npm run --silent test:double

test-e2e:
	npm run --silent test:e2e

test-extension: extension
	npm run --silent test:extension

test-desktop:
	xvfb-run -a -s "-screen 0 1600x1000x24" npm run --silent test:desktop

# The C++ tiers again with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets briefly.
test-sanitize:
	cmake --preset sanitize
	cmake --build --preset sanitize
	ctest --preset sanitize

bench: build
	bench/run-all.sh

# Stand-in Weaviate for trying the workbench: make weaviate-double [PORT=N] [SEED=FILE] [API_KEY=KEY]
#   [PROFILE=1.40|1.39|1.28] [REST_SEARCH=on|off|...] [GRPC_WEB=on|off] [ARGS="--any-other=flag ..."]
weaviate-double: deps
	node_modules/.bin/tsx tests/weaviate-double/src/main.ts \
	  $(if $(PORT),--port=$(PORT)) $(if $(SEED),--seed=$(SEED)) $(if $(API_KEY),--api-key=$(API_KEY)) \
	  $(if $(PROFILE),--profile=$(PROFILE)) $(if $(REST_SEARCH),--rest-search=$(REST_SEARCH)) \
	  $(if $(GRPC_WEB),--grpc-web=$(GRPC_WEB)) $(ARGS)
