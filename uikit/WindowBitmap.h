#pragma once
// The picture of a window thumbnail, shared between the thumbnail control
// (which paints it) and its loader (which fills it on a worker thread).
#include "platform/soui/SouiTypes.h"

#include <QImage>

#include <cstdint>
#include <mutex>

class QPainter;

namespace SOUI {

class CWindowBitmap {
public:
    // A frame of 32-bit BGRA pixels; null pixels change nothing.
    void OnFramePixels(const uint8_t* pixels, int stride, int width, int height, int v1, int v2, int v3, int v4);
    // Takes a picture made elsewhere; the caller's image is cleared.
    void OnFrameBitmap(QImage& picture, int v1, int v2, int v3, int v4);
    // The picture fitted into rc, keeping its shape, centred.
    void Draw(QPainter& p, const CRect& rc);
    bool HasPicture();
    // Where Draw puts a w x h picture in rc.
    static CRect FitRect(int w, int h, const CRect& rc);

private:
    std::mutex m_lock;
    int m_values[4] = {0, 0, 0, 0};
    QImage m_picture;
};

}  // namespace SOUI
