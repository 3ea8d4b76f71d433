// A write that fails part-way (here the process's file-size limit, as a
// full disk without reservations would) ends the file at its last whole
// fragment, cluster or tag: the file stays readable to its end.
#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/log.h>
}

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "platform/modules/ffmpeg/MediaFile.h"
#include "platform/modules/testkit/MediaCheck.h"

namespace fs = std::filesystem;
using namespace ombrilo::capture_ffmpeg;
using namespace ombrilo::testkit;

namespace {

constexpr rlim_t kLimit = 2 << 20;

// Sets the file-size limit for the time it lives.
struct FileSizeLimit {
    rlimit old{};
    bool ok = false;
    explicit FileSizeLimit(rlim_t bytes) {
        signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
        if (getrlimit(RLIMIT_FSIZE, &old) != 0) return;
        rlimit r = old;
        r.rlim_cur = bytes;
        ok = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() {
        if (ok) setrlimit(RLIMIT_FSIZE, &old);
    }
};

}  // namespace

TEST(FileSink, FailedWriteEndsTheFileAtItsLastWholePiece) {
    av_log_set_level(AV_LOG_QUIET);
    char tmpl[] = "/tmp/filesink-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const fs::path dir = tmpl;
    std::mt19937 noise(7);
    for (const char* ext : {"mp4", "mov", "mkv", "flv"}) {
        SCOPED_TRACE(ext);
        const std::string path = (dir / (std::string("cut.") + ext)).string();
        MediaPlan plan;
        plan.settings.url = path;
        plan.settings.formatName = ext;
        plan.settings.needAudio = false;
        plan.settings.videoEncoderName = "libx264";
        plan.settings.gopSize = 15;
        plan.format = av_guess_format(nullptr, path.c_str(), nullptr);
        ASSERT_NE(plan.format, nullptr);
        plan.video = true;
        plan.width = plan.srcWidth = 160;
        plan.height = plan.srcHeight = 96;
        plan.srcFormat = AV_PIX_FMT_YUV420P;
        plan.timeBase = {1, 30};

        int64_t frames = 0;
        {
            FileSizeLimit limit(kLimit);
            ASSERT_TRUE(limit.ok);
            MediaFile file;
            ASSERT_TRUE(file.Open(plan, path)) << file.ErrorText();
            AVFrame* frame = av_frame_alloc();
            frame->format = AV_PIX_FMT_YUV420P;
            frame->width = 160;
            frame->height = 96;
            ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
            // Noise does not compress: the limit comes within seconds of video.
            bool wrote = true;
            for (; wrote && frames < 3000; ++frames) {
                ASSERT_GE(av_frame_make_writable(frame), 0);
                for (int p = 0; p < 3; ++p)
                    for (int y = 0; y < (p ? 48 : 96); ++y)
                        for (int x = 0; x < (p ? 80 : 160); ++x)
                            frame->data[p][y * frame->linesize[p] + x] = static_cast<uint8_t>(noise());
                frame->pts = frames;
                wrote = file.WriteVideo(frame);
            }
            av_frame_free(&frame);
            EXPECT_FALSE(wrote) << "the limit was never reached";
            EXPECT_NE(file.ErrorCode(), 0);
            EXPECT_FALSE(file.Finish());
        }
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_LT(st.st_size, static_cast<off_t>(kLimit));
        const ProbeResult p = Probe(path);
        ASSERT_TRUE(p.ok) << p.error;
        std::string errors;
        EXPECT_TRUE(DecodesCleanly(path, &errors)) << errors;
        // At least a second's fragment was whole; the torn one is gone.
        const int decoded = DecodedVideoFrames(path);
        EXPECT_GE(decoded, 30);
        EXPECT_LT(decoded, frames);
    }
    fs::remove_all(dir);
}
