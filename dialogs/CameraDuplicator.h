#pragma once
// The shared frame buffer between the camera source and the webcam window:
// the source pushes its newest frame through a frame sink from its capture
// thread; the window's preview draws it turned and mirrored. Turning and
// mirroring touch only the window's picture, never the recording.
#include <QImage>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/modules/v4l2/RecFrameSink.h"
#include "uikit/ITorDuplicator.h"

class CCameraDuplicator : public SOUI::ITorDuplicator {
public:
    CCameraDuplicator();

    // The frame sink's address as the camera source's "transport_image_data".
    int64_t GetSinkAddress() const { return int64_t(reinterpret_cast<intptr_t>(&m_sink)); }
    // Degrees, 0, 90, 180 or 270.
    void SetRotation(int degrees) { m_rotation = degrees; }
    int GetRotation() const { return m_rotation; }
    // 1 mirrored, -1 as the camera sees it.
    void SetMirror(int mirror) { m_mirror = mirror; }
    int GetMirror() const { return m_mirror; }
    // Frames received so far.
    uint64_t GetFrameCount() const { return m_frames; }

    // A BGRA frame, as the camera source pushes it.
    void PushFrame(const uint8_t* bgra, int width, int height, int stride);
    // The newest frame turned and mirrored, filling rc.
    void Draw(QPainter& painter, const QRect& rc) override;
    // The newest frame as drawn (turned and mirrored); null before the first.
    QImage GetPicture();

    // The one duplicator of the process: the camera source may still push
    // for a frame after its sink is cleared, so it is never freed.
    static CCameraDuplicator* TorCreateDuplicator();

private:
    static void Push(void* ctx, const uint8_t* bgra, int w, int h, int stride, uint64_t ts);

    rec_frame_sink m_sink{};
    std::mutex m_lock;
    QImage m_frame;
    std::atomic<int> m_rotation{0};
    std::atomic<int> m_mirror{-1};
    std::atomic<uint64_t> m_frames{0};
};
