#!/usr/bin/env bash
# The project's two entry points (see README):
#   bash build.sh run    install what is missing, build, start the recorder
#   bash build.sh test   install what is missing, build, run every test (and
#                        the recording core's tests under sanitizers)
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${BUILD:-build}
JOBS=${JOBS:-$(nproc)}
# Let ccache reuse objects across clones of the project in other folders.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD} CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}

bash tools/install-deps
if [ "${1:-}" = test ]; then
  # The tested build treats every compiler warning as an error.
  cmake -S . -B "$BUILD" -G Ninja -DOMBRILO_WERROR=ON ${CMAKE_FLAGS:-}
elif [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja ${CMAKE_FLAGS:-}
fi
# Running needs the program, its helpers and modules; testing needs everything.
case "${1:-}" in
  run) cmake --build "$BUILD" -j "$JOBS" --target ombrilo_program ;;
  *) cmake --build "$BUILD" -j "$JOBS" ;;
esac

case "${1:-}" in
  run)  exec bash tools/run-recorder "$BUILD" ;;
  test)
    # Recording tests run in real time: leave half the cores free so libobs
    # and the sound server keep their clocks under a parallel run. Two at a
    # time even on two cores: most of a recording test is waiting for time.
    TEST_JOBS=${TEST_JOBS:-$(( $(nproc) > 3 ? $(nproc) / 2 : 2 ))}
    ctest --test-dir "$BUILD" --output-on-failure -j "$TEST_JOBS" --timeout 900
    # The output module, the engine's recording road and the threads behind
    # them once more under AddressSanitizer and UBSan, in build-asan: the part
    # of the sanitizer build that takes minutes, not hours, on two cores.
    # SANITIZE=0 skips it; tools/sanitize runs the whole suite that way.
    if [ "${SANITIZE:-1}" != 0 ]; then
      sanitized="ffmpeg_output_tests engine_output_tests engine_record_tests common_handover_tests common_threads_tests"
      BUILD=1 JOBS=$JOBS TEST_JOBS=$TEST_JOBS TARGETS="$sanitized" \
        bash tools/sanitize asan -R "^($(echo $sanitized | tr ' ' '|'))\$"
    fi ;;
  build) ;;
  *) echo "usage: bash build.sh run|test|build" >&2; exit 2 ;;
esac
