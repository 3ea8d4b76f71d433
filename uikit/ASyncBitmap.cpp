#include "uikit/ASyncBitmap.h"

#include "platform/soui/SString.h"

#include <QPainter>
#include <QPainterPath>

namespace SOUI {

void CASyncBitmap::SetActive(bool active) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_active = active;
    if (!active) m_picture = QImage();
}

bool CASyncBitmap::IsActive() const {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_active;
}

void CASyncBitmap::SetTarget(bool keepShape, const CRect& target) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_keepShape = keepShape;
    m_target = target;
}

bool CASyncBitmap::Store(QImage img) {
    std::lock_guard<std::recursive_mutex> g(m_lock);
    m_picture = QImage();
    if (!m_active || img.isNull()) return false;
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (!m_keepShape) {
        // Round: the picture fitted to the target, outside the inscribed circle clear.
        QSize size = m_target.IsRectEmpty() ? img.size() : QSize(m_target.Width(), m_target.Height());
        QImage round(size, QImage::Format_ARGB32_Premultiplied);
        round.fill(Qt::transparent);
        QPainter p(&round);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addEllipse(QRectF(0, 0, size.width(), size.height()));
        p.setClipPath(clip);
        p.drawImage(QRect(QPoint(0, 0), size), img);
        p.end();
        img = round;
    }
    m_picture = img;
    Add(kLoaded);
    return true;
}

bool CASyncBitmap::SetImageData(const void* bytes, size_t size) {
    if (!IsActive()) {
        SetActive(false);
        return false;
    }
    QImage img;
    if (bytes && size) img.loadFromData(static_cast<const uchar*>(bytes), int(size));
    return Store(img);
}

bool CASyncBitmap::LoadFromFile(const std::wstring& path) {
    if (!IsActive()) return false;
    return Store(QImage(ToQString(SStringW(path))));
}

}  // namespace SOUI
