#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it with its database.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
exec ./build/bin/jxc "$@"
