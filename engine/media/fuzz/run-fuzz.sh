#!/usr/bin/env bash
# Fuzzes the media probe's open path with libFuzzer. Kept out of the normal
# build and CI: it needs Debian's clang and libclang-rt-14-dev, installed by hand.
#   engine/media/fuzz/run-fuzz.sh [seconds]      (default 300)
# FUZZ_OUT (default /tmp/ombrilo-media-fuzz) keeps the binary, corpus and any
# crash artifacts. MediaInfo stays off unless FUZZ_MEDIAINFO=1, to keep the
# runs fast and on our own code.
set -euo pipefail
cd "$(dirname "$0")/../../.."
SECS=${1:-300}
OUT=${FUZZ_OUT:-/tmp/ombrilo-media-fuzz}
CXX=${FUZZ_CXX:-clang++}
mkdir -p "$OUT/corpus" "$OUT/seeds" "$OUT/artifacts"

"$CXX" -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. engine/media/*.cpp common/StrConv.cpp engine/media/fuzz/ProbeFuzz.cpp \
  $(pkg-config --cflags --libs libavformat libavcodec libavutil) -ldl -o "$OUT/probe_fuzz"

# Seeds made with the ffmpeg tool; the first byte of an input picks its extension
# (0 mp4, 1 aac, 2 ts, 3 mkv).
seed() { # index name ffmpeg-args...
  local idx=$1 name=$2; shift 2
  local tmp="$OUT/seeds/.tmp.$name"
  ffmpeg -nostdin -hide_banner -loglevel error -y "$@" "$tmp"
  { printf "\\x$(printf %02x "$idx")"; head -c 30000 "$tmp"; } >"$OUT/seeds/$name"
  rm -f "$tmp"
}
if [ -z "$(ls -A "$OUT/seeds")" ]; then
  seed 0 mp4 -f lavfi -i testsrc=size=32x32:rate=5 -f lavfi -i sine -t 0.4 -c:v libx264 -c:a aac -f mp4
  seed 1 aac -f lavfi -i sine=sample_rate=8000 -t 0.5 -c:a aac -f adts
  seed 2 ts -f lavfi -i testsrc=size=32x32:rate=5 -t 0.4 -c:v mpeg2video -f mpegts
  seed 3 mkv -f lavfi -i sine -t 0.2 -c:a flac -metadata title=x -f matroska
  printf '\x01\xff\xf1\x50\x80\x00\x1f\xfc\xff\xf1\x50\x80\x00\x1f\xfc' >"$OUT/seeds/adts-len0"
fi

env_mi=/nonexistent/libmediainfo.so.0
[ "${FUZZ_MEDIAINFO:-0}" = 1 ] && env_mi=
OMBRILO_MEDIAINFO_LIBRARY=$env_mi "$OUT/probe_fuzz" -max_total_time="$SECS" -timeout=10 -max_len=32768 \
  -rss_limit_mb=4096 -artifact_prefix="$OUT/artifacts/" -print_final_stats=1 "$OUT/corpus" "$OUT/seeds"
