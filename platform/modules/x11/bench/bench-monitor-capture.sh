#!/usr/bin/env bash
# CPU cost of monitor capture at 1280x720 and 1920x1080, 30 fps, on the
# session's Xvfb: our module, a bare async-video source on the same grabber,
# and an empty canvas (libobs's own cost). Build first (bash build.sh build).
#   platform/modules/x11/bench/bench-monitor-capture.sh [seconds] [build dir]
# CPUS=0,1 pins the program to those cores (a 2-core machine's budget).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../../.." && pwd)
secs=${1:-10}
build=${2:-$root/build}
bin=$build/bin/capture_x11_bench
[ -x "$bin" ] || { echo "build $bin first" >&2; exit 1; }
for size in 1280x720 1920x1080; do
  for variant in module async empty; do
    OMBRILO_SCREEN=${size}x24 "$root/tools/test-session" --session bash -c \
      "xsetroot -solid '#336699'; ${CPUS:+taskset -c $CPUS} '$bin' $variant $secs" 2>&1 | grep -v '^\[libobs\]'
  done
done
