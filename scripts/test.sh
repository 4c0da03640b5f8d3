#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The core tests run a second time under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
JXC_WERROR=ON bash scripts/build.sh
(cd build && ctest --output-on-failure -j2 --timeout 600)

if [ "${JXC_SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug JXC_WERROR=ON bash scripts/build.sh -DJXC_SANITIZE=ON -DJXC_CORE_ONLY=ON
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  (cd build-asan && ctest --output-on-failure -j2 --timeout 600 -L core)
fi
