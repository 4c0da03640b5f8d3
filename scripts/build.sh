#!/usr/bin/env bash
# Configures and builds the program into build/ (or $BUILD_DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
BUILD_TYPE=${BUILD_TYPE:-RelWithDebInfo}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE="$BUILD_TYPE" "$@" >/dev/null
if ! cmake --build "$BUILD_DIR" -j"$(nproc)"; then
  # An old build folder can miss the moc output of classes that arrived since it was made
  # ("undefined reference to vtable"): make the generated moc files again and retry once.
  echo "构建失败，重新生成 moc 文件后再试一次 / rebuilding moc output and retrying"
  rm -rf "$BUILD_DIR"/src/*_autogen "$BUILD_DIR"/tests/*/*_autogen
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
