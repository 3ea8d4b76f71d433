// Test helper: records the screen with sound through the engine into
// argv[1] and then waits to be killed, to leave behind what a crash leaves.
// Prints "recording" once frames reach the file output.
#include <obs.h>

extern "C" {
#include <libavutil/log.h>
}

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/ObsRecTask.h"
#include "engine/tests/RecallRecorder.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    base_set_log_handler([](int, const char*, va_list, void*) {}, nullptr);
    av_log_set_level(AV_LOG_QUIET);
    // OMBRILO_CRASH_CANVAS=WxH records a larger canvas (for measuring).
    int width = 320, height = 180;
    if (const char* canvas = std::getenv("OMBRILO_CRASH_CANVAS")) std::sscanf(canvas, "%dx%d", &width, &height);
    SetEngineProgramDir(OMBRILO_BIN_DIR);
    CCaptureEngine engine;
    engine.GetVideoConfig()->baseWidth = width;
    engine.GetVideoConfig()->baseHeight = height;
    engine.GetVideoConfig()->fpsNum = 30;
    engine.GetVideoConfig()->fpsDen = 1;
    engine.Init(0, true, true);
    if (!static_cast<CObsCore*>(engine.core)->GetLastError().empty()) return 3;
    auto* task = static_cast<CObsRecTask*>(engine.CreateTask());
    IRecSrc* source = task ? task->CreateSource(kRecSrcMonitor) : nullptr;
    IRecOutput* out = engine.CreateOutput(0);
    if (!source || !out) return 4;
    task->SetSize(source->GetName(), width, height);
    task->SetOutputChannel(0);

    RecallRecorder recall;
    out->SetRecall(&recall);
    CRecOutputParams p = out->GetParams();
    p.needVideo = true;
    p.needAudio = true;
    p.hwEncode = false;
    p.quality = 3;
    p.path = argv[1];
    if (!out->SetParams(p) || !out->Start()) return 5;
    obs_output_t* raw = obs_get_output_by_name(out->GetName().c_str());
    for (int i = 0; i < 1000 && !(recall.WaitFor("start", 0) && raw && obs_output_get_total_frames(raw) > 0); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!recall.WaitFor("start", 0)) return 6;
    std::printf("recording\n");
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
}
