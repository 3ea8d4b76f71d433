#include "dialogs/CameraDuplicator.h"

#include <QPainter>
#include <QTransform>

CCameraDuplicator::CCameraDuplicator() {
    m_sink.push = &CCameraDuplicator::Push;
    m_sink.ctx = this;
}

CCameraDuplicator* CCameraDuplicator::TorCreateDuplicator() {
    static CCameraDuplicator* one = new CCameraDuplicator;
    return one;
}

void CCameraDuplicator::Push(void* ctx, const uint8_t* bgra, int w, int h, int stride, uint64_t) {
    static_cast<CCameraDuplicator*>(ctx)->PushFrame(bgra, w, h, stride);
}

void CCameraDuplicator::PushFrame(const uint8_t* bgra, int width, int height, int stride) {
    if (!bgra || width <= 0 || height <= 0 || stride < width * 4) return;
    QImage copy = QImage(bgra, width, height, stride, QImage::Format_RGB32).copy();
    std::lock_guard<std::mutex> g(m_lock);
    m_frame = std::move(copy);
    ++m_frames;
}

QImage CCameraDuplicator::GetPicture() {
    QImage frame;
    {
        std::lock_guard<std::mutex> g(m_lock);
        frame = m_frame;
    }
    if (frame.isNull()) return frame;
    if (m_mirror > 0) frame = frame.mirrored(true, false);
    if (int r = m_rotation; r % 360) frame = frame.transformed(QTransform().rotate(r));
    return frame;
}

void CCameraDuplicator::Draw(QPainter& painter, const QRect& rc) {
    QImage picture = GetPicture();
    if (picture.isNull() || rc.isEmpty()) return;
    painter.drawImage(rc, picture);
}
