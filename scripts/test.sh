#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# The core tests run a second time under AddressSanitizer and UndefinedBehaviorSanitizer.
# A throwaway PostgreSQL cluster (socket in a temporary folder, no TCP port) serves the tests
# of shops on a server; it is stopped and removed at the end, whatever happened.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
export QT_QPA_PLATFORM=offscreen
JXC_WERROR=ON bash scripts/build.sh

pg_dir=$(bash scripts/pg-cluster.sh start)
trap 'bash scripts/pg-cluster.sh stop "$pg_dir"' EXIT
export JXC_PG_HOST=$pg_dir
(cd build && ctest --output-on-failure -j2 --timeout 600)

if [ "${JXC_SKIP_SANITIZERS:-0}" != "1" ]; then
  BUILD_DIR=build-asan BUILD_TYPE=Debug JXC_WERROR=ON bash scripts/build.sh -DJXC_SANITIZE=ON -DJXC_CORE_ONLY=ON
  export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  (cd build-asan && ctest --output-on-failure -j2 --timeout 600 -L core)
fi
