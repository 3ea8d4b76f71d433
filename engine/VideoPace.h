#pragma once
// libobs draws its canvas at its frame rate whether or not anything takes the
// frames: with a CPU rasteriser that alone costs more than the rest of an
// idle program. While nothing needs frames (no recording, no preview that can
// be seen) the video runs at kIdleVideoFps instead. Whatever is about to need
// frames asks for the full rate first and has it when the call returns, so
// no recording or preview ever starts on the slow clock.
#include <obs.h>

#include <cstdint>
#include <functional>

namespace ombrilo::engine {

constexpr uint32_t kIdleVideoFps = 2;

// The program turns the idle rate on; off (as in tests and tools that drive
// libobs themselves) the video keeps the rate it was set up with.
void EnableIdleVideo(bool enable);

// Counted: the first need restores the full rate before it returns; after the
// last release the video drops to the idle rate once nothing has asked for
// `kIdleDelayMs` (a preview shown again soon after costs no reset).
void NeedFullVideo();
void ReleaseFullVideo();
constexpr int kIdleDelayMs = 2000;

// Whether the video runs at the idle rate now.
bool IsVideoIdle();

// The engine's own video reset (start-up, canvas size), run while no rate
// change is under way; the rate it sets becomes the full one.
int ResetVideoPaced(const std::function<int()>& reset);

// Stops the pacing (before libobs shuts down); the video is left as it is.
void StopVideoPace();

// Holds the full rate for a scope (a recording's start with its countdown).
class CFullVideoHold final {
public:
    CFullVideoHold() { NeedFullVideo(); }
    ~CFullVideoHold() { ReleaseFullVideo(); }
    CFullVideoHold(const CFullVideoHold&) = delete;
    CFullVideoHold& operator=(const CFullVideoHold&) = delete;
};

}  // namespace ombrilo::engine
