#!/usr/bin/env bash
# Configures and builds the program into build/ (or $BUILD_DIR).
# JXC_WERROR=1 turns warnings into errors (the test script sets it; a hand build does not).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" -DJXC_WERROR="${JXC_WERROR:-OFF}" "$@" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"
