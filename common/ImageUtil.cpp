#include "common/ImageUtil.h"

#include "common/StrConv.h"

#include <QBrush>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <cstring>
#include <cwctype>

QImage CreateBitmapFromPixels(const void* pixels, int stride, int width, int height) {
    if (!pixels || width <= 0 || height <= 0) return {};
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    if (img.isNull()) return {};
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y)
        std::memcpy(img.scanLine(y), src + static_cast<size_t>(y) * width * 4, static_cast<size_t>(width) * 4);
    return img;
}

QImage LoadGdiplusFromMemory(const void* bytes, size_t count) {
    if (!bytes || count == 0) return {};
    QByteArray data(static_cast<const char*>(bytes), static_cast<qsizetype>(count));
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf);
    reader.setAutoTransform(false);
    QImage img = reader.read();
    if (img.isNull()) return {};
    return img.convertToFormat(QImage::Format_ARGB32);
}

QImage CreateBitmapFromMemory(const void* bytes, size_t count) {
    return BitmapFromGdiplus(LoadGdiplusFromMemory(bytes, count));
}

QImage BitmapFromGdiplus(const QImage& bitmap) {
    if (bitmap.isNull()) return {};
    return bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage GdiplusFromBitmap(const QImage& kitBitmap) {
    if (kitBitmap.isNull()) return {};
    QImage out(kitBitmap.width(), kitBitmap.height(), QImage::Format_ARGB32);
    if (out.isNull()) return {};
    const QImage src = kitBitmap.format() == QImage::Format_ARGB32_Premultiplied ||
                               kitBitmap.format() == QImage::Format_ARGB32 || kitBitmap.format() == QImage::Format_RGB32
                           ? kitBitmap
                           : kitBitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < out.height(); ++y)
        std::memcpy(out.scanLine(y), src.constScanLine(y), static_cast<size_t>(out.width()) * 4);
    return out;
}

QImage CreateGdiplusFromPixels(const void* pixels, int width, int height, QImage::Format format) {
    if (!pixels || width <= 0 || height <= 0) return {};
    QImage img(width, height, format);
    if (img.isNull()) return {};
    const size_t row = static_cast<size_t>(width) * img.depth() / 8;
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) std::memcpy(img.scanLine(y), src + y * row, row);
    return img;
}

QImage MakeEllipseBitmap(const QImage& image) {
    if (image.isNull()) return {};
    QImage out(image.width(), image.height(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QBrush(image));
    p.drawEllipse(QRectF(0, 0, image.width(), image.height()));
    p.end();
    return out;
}

bool MimeTypeFromPath(const std::wstring& path, std::wstring& mime) {
    size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos) return false;
    std::wstring ext = path.substr(dot + 1);
    if (ext.empty() || ext.find(L'/') != std::wstring::npos) return false;
    for (auto& c : ext) c = static_cast<wchar_t>(std::towlower(c));
    mime = (ext == L"jpg" || ext == L"jpeg") ? L"image/jpeg" : L"image/" + ext;
    return true;
}

bool GetEncoderClsid(const std::wstring& mime, std::string& format) {
    const QByteArray wanted = QByteArray::fromStdString(StrW2U8(mime));
    // The writer's formats with their mime types, in the order Qt lists them.
    for (const QByteArray& f : QImageWriter::supportedImageFormats()) {
        const QByteArray m = "image/" + (f == "jpg" ? QByteArray("jpeg") : f);
        if (m == wanted) {
            format = f.toStdString();
            return true;
        }
    }
    return false;
}

bool SaveImageFile(const QImage& image, const std::wstring& path, int quality) {
    if (image.isNull()) return false;
    std::wstring mime;
    std::string format;
    if (!MimeTypeFromPath(path, mime) || !GetEncoderClsid(mime, format)) return false;
    // Written to a temporary file and renamed over the target, so a failed
    // save leaves neither a truncated picture nor a damaged older one.
    QSaveFile file(QString::fromStdWString(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QImageWriter writer(&file, QByteArray::fromStdString(format));
    writer.setQuality(quality);
    if (!writer.write(image)) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
