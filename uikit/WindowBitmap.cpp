#include "uikit/WindowBitmap.h"

#include <QPainter>

namespace SOUI {

void CWindowBitmap::OnFramePixels(const uint8_t* pixels, int stride, int width, int height, int v1, int v2, int v3,
                                  int v4) {
    if (!pixels || width <= 0 || height <= 0) return;
    QImage img(pixels, width, height, stride, QImage::Format_ARGB32);
    std::lock_guard<std::mutex> g(m_lock);
    m_picture = img.copy();  // the frame's memory belongs to the loader
    m_values[0] = v1, m_values[1] = v2, m_values[2] = v3, m_values[3] = v4;
}

void CWindowBitmap::OnFrameBitmap(QImage& picture, int v1, int v2, int v3, int v4) {
    std::lock_guard<std::mutex> g(m_lock);
    if (!picture.isNull()) m_picture = picture;
    picture = QImage();
    m_values[0] = v1, m_values[1] = v2, m_values[2] = v3, m_values[3] = v4;
}

bool CWindowBitmap::HasPicture() {
    std::lock_guard<std::mutex> g(m_lock);
    return !m_picture.isNull();
}

CRect CWindowBitmap::FitRect(int w, int h, const CRect& R) {
    if (w <= 0 || h <= 0) return CRect();
    float RW = float(R.Width()), RH = float(R.Height());
    float fitWidth = float(w) / float(h) * RH, fitHeight = float(h) / float(w) * RW;
    if (RW < fitWidth) {
        int top = R.top + int((RH - fitHeight) / 2);
        return CRect(R.left, top, R.right, top + int(fitHeight));
    }
    int left = R.left + int((RW - fitWidth) / 2);
    return CRect(left, R.top, left + int(fitWidth), R.bottom);
}

void CWindowBitmap::Draw(QPainter& p, const CRect& rc) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_picture.isNull()) return;
    CRect r = FitRect(m_picture.width(), m_picture.height(), rc);
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(r.left, r.top, r.Width(), r.Height()), m_picture);
    p.restore();
}

}  // namespace SOUI
