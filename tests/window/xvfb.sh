#!/bin/sh
# Runs a test on a fresh Xvfb with the xcb platform; skips when there is none.
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "xvfb-run not found (Debian package xvfb): skipping the test on a real X server"
  exit 77
fi
QT_QPA_PLATFORM=xcb exec xvfb-run -a -s "-screen 0 1024x768x24 -nolisten tcp" "$@"
