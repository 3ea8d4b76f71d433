#pragma once
// A small GIF89a writer for pictures drawn at build time (Qt reads GIF but
// cannot write it): one global palette, LZW-coded frames, endless loop.
#include <QByteArray>
#include <QColor>
#include <QImage>

#include <vector>

// Frames of equal size; pixels with alpha 0 stay transparent, the others are
// laid over matte and made opaque (GIF has no partial transparency).
QByteArray WriteGif(const std::vector<QImage>& frames, int delayMs, QColor matte);
