#!/bin/sh
# Runs the window tests of a test program ($1, filter $2) on an X server: the
# display that is set, else a virtual one through xvfb-run, of the screen
# size $3 (default 1280x1024x24). Exit 77: skipped.
program="$1"
filter="$2"
screen="${3:-1280x1024x24}"
if [ -n "$DISPLAY" ]; then
  VZ_WINDOW_TESTS=1 exec "$program" --gtest_filter="$filter"
fi
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "window tests skipped: no display is set and xvfb-run is not installed"
  exit 77
fi
if ! xvfb-run -a -s "-screen 0 $screen" true >/dev/null 2>&1; then
  echo "window tests skipped: no X server can start"
  exit 77
fi
VZ_WINDOW_TESTS=1 exec xvfb-run -a -s "-screen 0 $screen" "$program" --gtest_filter="$filter"
