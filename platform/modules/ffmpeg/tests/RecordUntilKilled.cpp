// Test helper: records the test source into argv[1] until it is killed, so
// a test can see what a crash leaves behind.
#include <obs.h>

extern "C" {
#include <libavutil/log.h>
}

#include <cstdio>
#include <thread>

#include "platform/modules/ffmpeg/tests/OutputHarness.h"
#include "platform/modules/testkit/ObsTestKit.h"
#include "platform/modules/testkit/TestSources.h"

using namespace ombrilo::testkit;

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    av_log_set_level(AV_LOG_QUIET);
    ObsTestConfig cfg;
    cfg.modules = {"capture-ffmpeg"};
    ObsTestSession session(cfg);
    if (!session.Ok()) {
        std::fprintf(stderr, "%s\n", session.Error().c_str());
        return 3;
    }
    obs_source_t* src = obs_source_create(kTestAvSourceId, "test-av", nullptr, nullptr);
    session.SetMainSource(src);
    ombrilo::capture_ffmpeg::test::OutputHarness h;
    if (!h.Configure(argv[1]) || !obs_output_start(h.Output())) return 4;
    std::printf("recording\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
