#include "engine/VideoPace.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "common/Log.h"
#include "engine/QvObsHolders.h"

namespace ombrilo::engine {

namespace {

using Clock = std::chrono::steady_clock;

struct Pace {
    // Held across every rate change: a need waits for a drop under way and
    // then undoes it, so nothing starts between the two.
    std::mutex lock;
    std::condition_variable wake;
    bool enabled = false;
    int needs = 0;
    bool idle = false;
    uint32_t fullNum = 0;
    uint32_t fullDen = 0;
    Clock::time_point dropAt{};
    bool stop = false;
    std::thread worker;
};

// Never destroyed: a process that exits without shutting libobs down must not
// end on a joinable thread's destructor.
Pace& State() {
    static Pace* pace = new Pace;
    return *pace;
}

// Under the lock. The rate libobs's video runs at now, or false without video.
bool CurrentRate(obs_video_info& ovi) { return obs_initialized() && obs_get_video() && obs_get_video_info(&ovi); }

// Under the lock: resets the video to num/den frames a second.
int ResetRate(uint32_t num, uint32_t den) {
    obs_video_info ovi{};
    if (!CurrentRate(ovi)) return OBS_VIDEO_FAIL;
    ovi.fps_num = num;
    ovi.fps_den = den;
    CGraphicsThreadChange change;
    return obs_reset_video(&ovi);
}

// Under the lock.
void RestoreFull(Pace& p) {
    if (!p.idle) return;
    const int rc = ResetRate(p.fullNum, p.fullDen);
    if (rc != OBS_VIDEO_SUCCESS) {
        LogFormat(LogLevel::Error, "engine", "video did not return to %u/%u fps (%d)", p.fullNum, p.fullDen, rc);
        return;
    }
    p.idle = false;
    LogFormat(LogLevel::Info, "engine", "video at %u/%u fps", p.fullNum, p.fullDen);
}

bool WantsDrop(const Pace& p) { return p.enabled && p.needs == 0 && !p.idle && p.fullNum != 0; }

void Run() {
    Pace& p = State();
    std::unique_lock<std::mutex> guard(p.lock);
    while (!p.stop) {
        if (!WantsDrop(p)) {
            p.wake.wait(guard);
            continue;
        }
        if (Clock::now() < p.dropAt) {
            p.wake.wait_until(guard, p.dropAt);
            continue;
        }
        const int rc = ResetRate(kIdleVideoFps, 1);
        if (rc == OBS_VIDEO_SUCCESS) {
            p.idle = true;
            LogFormat(LogLevel::Info, "engine", "nothing takes frames: video at %u fps", kIdleVideoFps);
            continue;
        }
        // An output still finishing keeps the video busy: try again later.
        if (rc != OBS_VIDEO_CURRENTLY_ACTIVE) {
            LogFormat(LogLevel::Warning, "engine", "video did not drop to the idle rate (%d)", rc);
            // A failed reset can leave no video at all; the full rate is what
            // everything else expects.
            p.idle = true;
            RestoreFull(p);
        }
        p.dropAt = Clock::now() + std::chrono::milliseconds(kIdleDelayMs);
    }
}

// Under the lock: the full rate is the one libobs runs at now.
void TakeFullRate(Pace& p) {
    obs_video_info ovi{};
    if (!CurrentRate(ovi) || !ovi.fps_num || !ovi.fps_den) return;
    p.fullNum = ovi.fps_num;
    p.fullDen = ovi.fps_den;
    p.idle = false;
}

}  // namespace

void EnableIdleVideo(bool enable) {
    Pace& p = State();
    std::lock_guard<std::mutex> guard(p.lock);
    if (enable == p.enabled) return;
    p.enabled = enable;
    if (!enable) {
        RestoreFull(p);
        return;
    }
    if (!p.idle) TakeFullRate(p);
    p.dropAt = Clock::now() + std::chrono::milliseconds(kIdleDelayMs);
    p.stop = false;
    if (!p.worker.joinable()) p.worker = std::thread(Run);
    p.wake.notify_all();
}

void NeedFullVideo() {
    Pace& p = State();
    std::lock_guard<std::mutex> guard(p.lock);
    ++p.needs;
    RestoreFull(p);
}

void ReleaseFullVideo() {
    Pace& p = State();
    std::lock_guard<std::mutex> guard(p.lock);
    if (p.needs == 0) return;
    if (--p.needs > 0) return;
    p.dropAt = Clock::now() + std::chrono::milliseconds(kIdleDelayMs);
    p.wake.notify_all();
}

bool IsVideoIdle() {
    Pace& p = State();
    std::lock_guard<std::mutex> guard(p.lock);
    return p.idle;
}

int ResetVideoPaced(const std::function<int()>& reset) {
    Pace& p = State();
    std::lock_guard<std::mutex> guard(p.lock);
    const int rc = reset();
    if (rc == OBS_VIDEO_SUCCESS) {
        TakeFullRate(p);
        p.dropAt = Clock::now() + std::chrono::milliseconds(kIdleDelayMs);
        p.wake.notify_all();
    }
    return rc;
}

void StopVideoPace() {
    Pace& p = State();
    std::thread worker;
    {
        std::lock_guard<std::mutex> guard(p.lock);
        p.stop = true;
        p.enabled = false;
        p.idle = false;
        p.fullNum = p.fullDen = 0;
        worker.swap(p.worker);
        p.wake.notify_all();
    }
    if (worker.joinable()) worker.join();
}

}  // namespace ombrilo::engine
