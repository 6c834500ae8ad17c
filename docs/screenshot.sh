#!/bin/sh
# Remakes docs/window.png: Form1 with samples/sample.bmp loaded, on a fresh
# Xvfb. Needs a build with the tests (./run test) and the Debian package xvfb.
# usage: docs/screenshot.sh [BUILD_DIR]
set -eu
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build}
exec "$src/tests/window/xvfb.sh" "$build/tests/window/window_screenshot" "$src" "$src/docs/window.png"
