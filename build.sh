#!/usr/bin/env bash
# The project's two entry points (see README):
#   bash build.sh run    install what is missing, build, start the recorder
#   bash build.sh test   install what is missing, build, run every test
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
# Let ccache reuse objects across clones of the project in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

bash tools/install-deps
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja ${CMAKE_FLAGS:-}
fi
cmake --build "$BUILD" -j "$JOBS"

case "${1:-}" in
  run)  exec bash tools/run-recorder "$BUILD" ;;
  test)
    # Recording tests run in real time: leave half the cores free so libobs
    # and the sound server keep their clocks under a parallel run.
    TEST_JOBS=${TEST_JOBS:-$(( $(nproc) > 1 ? $(nproc) / 2 : 1 ))}
    exec ctest --test-dir "$BUILD" --output-on-failure -j "$TEST_JOBS" --timeout 900 ;;
  build) ;;
  *) echo "usage: bash build.sh run|test|build" >&2; exit 2 ;;
esac
