#pragma once
// What the monitor and the window capture share: a capture thread paced at
// libobs's frame rate that idles while nobody renders the source and grabs
// no more often than the source is rendered, and the frames it hands to the
// graphics thread.
#include <obs.h>
#include <util/platform.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/modules/x11/FrameTexture.h"

namespace ombrilo::capture_x11 {

class CaptureWorker {
protected:
    // Grabbing pauses when no frame was rendered for this long.
    static constexpr uint64_t kIdleNs = 2'000'000'000;
    // The capture grabs again when a tap has not grabbed for this long.
    static constexpr uint64_t kTapQuietNs = 500'000'000;

    CaptureWorker() = default;
    ~CaptureWorker() = default;
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;

    // Last in the capture's constructor: the thread uses its members.
    template <class Run>
    void StartThread(obs_source_t* source, Run run) {
        proc_handler_t* ph = obs_source_get_proc_handler(source);
        proc_handler_add(ph, "void get_capture_counts(out int grabs, out int renders, out int taken)",
                         &CaptureWorker::ProcCounts, this);
        proc_handler_add(ph, "void refresh_capture()", &CaptureWorker::ProcRefresh, this);
        m_thread = std::thread(run);
    }

    // The capture thread's loop, paced at libobs's frame rate. Each turn
    // `turn` reads the settings and does the periodic chores, then `grab`
    // grabs when the source was rendered since the last grab. While nobody
    // renders the source the thread sleeps, unless `awake` (under m_lock)
    // asks for a turn; `awake` also ends the wait for the next frame early.
    template <class Turn, class Grab, class Awake>
    void RunLoop(Turn turn, Grab grab, Awake awake) {
        uint64_t next = os_gettime_ns();
        for (;;) {
            const uint64_t interval = FrameIntervalNs();
            bool refresh;
            {
                std::unique_lock<std::mutex> lock(m_lock);
                if (m_stop) break;
                // Nobody looks: wait until a render or an update wakes us.
                if (Idle() && !awake()) {
                    WaitWhileIdle(lock);
                    next = os_gettime_ns();
                    continue;
                }
                m_refreshesSeen = m_refreshes;
                refresh = m_refreshesSeen != m_refreshesDone;
            }
            turn();
            // While a tap grabs the same picture, its grabs fill the texture.
            if (RenderedSinceGrab() && (refresh || !TapFeeding())) {
                NoteGrab();
                std::lock_guard<std::mutex> write(m_writeLock);
                grab();
            }
            NoteTurnDone();
            WaitForNextFrame(next, interval, awake);
        }
        // A refresh waiting for this thread is not kept waiting.
        NoteTurnDone();
    }

    // First in the capture's destructor, for the same reason.
    void StopThread() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable()) m_thread.join();
        obs_enter_graphics();
        m_frames.Destroy();
        obs_leave_graphics();
    }

    // Graphics side: a render wakes a capture thread that went idle. The
    // lock orders the wake after the thread's last look, so the thread may
    // sleep long while idle without missing it.
    void NoteRender() {
        m_renders.fetch_add(1);
        if (m_lastRenderNs.exchange(os_gettime_ns()) + kIdleNs < os_gettime_ns()) {
            { std::lock_guard<std::mutex> lock(m_lock); }
            m_wake.notify_all();
        }
    }

    // Capture side, under m_lock: sleeps while idle until a render, an
    // update or the stop wakes it.
    void WaitWhileIdle(std::unique_lock<std::mutex>& lock) { m_wake.wait_for(lock, std::chrono::seconds(2)); }

    // Capture side: a preview drawn at a third of the frame rate needs a
    // third of the grabs; a frame nobody rendered since the last grab is
    // not grabbed again.
    bool RenderedSinceGrab() const { return m_renders.load() != m_rendersAtGrab; }
    void NoteGrab() {
        m_rendersAtGrab = m_renders.load();
        m_grabs.fetch_add(1);
    }

    bool Idle() const { return m_lastRenderNs.load() + kIdleNs < os_gettime_ns(); }

    // Tap side: a tap that grabs the very picture the capture thread would
    // (same area, pointer and highlight) hands each grab here. While it
    // does, the capture thread leaves grabbing to it, and a grab goes into
    // the texture when the source was rendered since the last one taken.
    // A null picture: the tap has closed. `opaque`: the picture's fourth
    // byte is padding (a screen grab), made opaque as the texture wants it.
    void OfferTapGrab(const uint8_t* pic, int width, int height, int stride, bool opaque) {
        m_tapGrabNs = pic ? os_gettime_ns() : 0;
        const uint64_t renders = m_renders.load();
        if (!pic || width <= 0 || height <= 0 || renders == m_rendersAtOffer.load()) return;
        std::lock_guard<std::mutex> write(m_writeLock);
        m_rendersAtOffer = renders;
        uint8_t* buf = m_frames.BeginWrite(width, height);
        const size_t row = static_cast<size_t>(width) * 4;
        for (int y = 0; y < height; ++y) {
            const uint8_t* src = pic + static_cast<size_t>(stride) * y;
            uint8_t* dst = buf + row * y;
            if (!opaque) {
                std::memcpy(dst, src, row);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                uint32_t px;
                std::memcpy(&px, src + x * 4, 4);
                px |= 0xff000000u;
                std::memcpy(dst + x * 4, &px, 4);
            }
        }
        m_frames.EndWrite();
        m_taken.fetch_add(1);
    }

    // A tap is open and has grabbed lately (a tap late on a loaded machine
    // still counts: grabbing beside it would only load the machine more).
    bool TapFeeding() const { return m_tapGrabNs.load() + kTapQuietNs > os_gettime_ns(); }

    // libobs's frame interval; 30 fps while its video is not set up.
    static uint64_t FrameIntervalNs() {
        obs_video_info ovi{};
        if (obs_get_video_info(&ovi) && ovi.fps_num) return 1'000'000'000ull * ovi.fps_den / ovi.fps_num;
        return 33'333'333;
    }

    // Keeps the frame rate: waits until `next` (or a stop, a refresh, or `wakeEarly`).
    // After a stall it starts afresh instead of grabbing a burst to catch up.
    template <class Pred>
    void WaitForNextFrame(uint64_t& next, uint64_t interval, Pred wakeEarly) {
        next += interval;
        uint64_t now = os_gettime_ns();
        if (next <= now) {
            next = now;
            return;
        }
        std::unique_lock<std::mutex> lock(m_lock);
        m_wake.wait_for(lock, std::chrono::nanoseconds(next - now),
                        [&] { return m_stop || m_refreshes != m_refreshesDone || wakeEarly(); });
    }

    std::mutex m_lock;  // m_stop and the capture's own settings
    std::condition_variable m_wake;
    bool m_stop = false;
    FrameTexture m_frames;

private:
    // A turn has ended: the refreshes it saw are answered (it grabbed, or
    // another turn grabbed since they were asked for).
    void NoteTurnDone() {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_refreshesDone = m_refreshesSeen;
        }
        m_grabbed.notify_all();
    }

    // Makes the thread grab now, as a render would, and waits until that
    // grab has ended; a quarter second at most, since the caller's own
    // frames wait meanwhile.
    void Refresh() {
        std::unique_lock<std::mutex> lock(m_lock);
        const uint64_t ticket = ++m_refreshes;
        m_renders.fetch_add(1);
        m_lastRenderNs = os_gettime_ns();
        m_wake.notify_all();
        m_grabbed.wait_for(lock, std::chrono::milliseconds(250), [&] { return m_stop || m_refreshesDone >= ticket; });
    }

    static void ProcRefresh(void* data, calldata_t*) { static_cast<CaptureWorker*>(data)->Refresh(); }

    static void ProcCounts(void* data, calldata_t* cd) {
        auto* self = static_cast<CaptureWorker*>(data);
        calldata_set_int(cd, "grabs", static_cast<long long>(self->m_grabs.load()));
        calldata_set_int(cd, "renders", static_cast<long long>(self->m_renders.load()));
        calldata_set_int(cd, "taken", static_cast<long long>(self->m_taken.load()));
    }

    std::atomic<uint64_t> m_lastRenderNs{0};
    std::atomic<uint64_t> m_renders{0};
    std::atomic<uint64_t> m_grabs{0};
    uint64_t m_rendersAtGrab = 0;  // capture thread only
    std::atomic<uint64_t> m_rendersAtOffer{0};
    std::atomic<uint64_t> m_tapGrabNs{0};
    std::atomic<uint64_t> m_taken{0};  // tap grabs that went into the texture
    std::mutex m_writeLock;            // one writer of m_frames at a time
    std::condition_variable m_grabbed;
    // Under m_lock: refreshes asked for, seen by a turn that went on to grab, answered.
    uint64_t m_refreshes = 0, m_refreshesSeen = 0, m_refreshesDone = 0;
    std::thread m_thread;
};

}  // namespace ombrilo::capture_x11
