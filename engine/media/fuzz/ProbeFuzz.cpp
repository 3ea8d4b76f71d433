// libFuzzer target for the probe's open path: the bytes become a file that the
// probe opens under one of a few extensions (which steer the demuxer choice),
// and the AAC fixer walks it directly as well.
#include "engine/media/MCDeMuxer.h"
#include "engine/media/MCFFMpegFilePlus.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

namespace {

std::string Dir() {
    static const std::string dir = [] {
        std::string d = "/tmp/ombrilo-probe-fuzz-" + std::to_string(getpid());
        mkdir(d.c_str(), 0700);
        return d;
    }();
    return dir;
}

bool WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    return std::fclose(f) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    av_log_set_level(AV_LOG_QUIET);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* kExt[] = {"mp4", "aac", "ts", "mkv", "swf", "bin", "M2TS", "wav"};
    const std::string path = Dir() + "/input." + kExt[data[0] % 8];
    if (!WriteFile(path, data + 1, size - 1)) return 0;

    MCFFMpegFilePlus probe;
    auto info = probe.Open(path.c_str());
    if (info) {
        // Touch what the record's users read.
        volatile double d = info->duration + info->video.frameCount + info->audio.bitRate;
        (void)d;
    }

    AVFormatContext* ctx = avformat_alloc_context();
    ctx->iformat = av_find_input_format("aac");
    ctx->url = av_strdup(path.c_str());
    AVStream* st = avformat_new_stream(ctx, nullptr);
    st->codecpar->codec_type = AVMEDIA_TYPE_AUDIO;
    st->time_base = AVRational{1, 44100};
    MCaacFmtBugfixer().Fix(ctx);
    ctx->iformat = nullptr;
    avformat_free_context(ctx);

    std::remove(path.c_str());
    return 0;
}
