#pragma once
// Bitmap helpers over QImage, which stands for both the kit's bitmaps
// (premultiplied 32-bit) and the decoder/encoder bitmaps (straight ARGB):
// building them from pixels and encoded bytes, converting between the two,
// cutting a picture to an ellipse and saving to a file whose format follows
// its extension. A null QImage stands for "no bitmap".
#include <QImage>

#include <cstddef>
#include <cstdint>
#include <string>

// Kit bitmap of width x height from 32-bit pixels (rows of width * 4 bytes;
// stride is not used).
QImage CreateBitmapFromPixels(const void* pixels, int stride, int width, int height);
// Decodes encoded bytes; undecodable bytes give an image of size 0.
QImage CreateBitmapFromMemory(const void* bytes, size_t count);
QImage LoadGdiplusFromMemory(const void* bytes, size_t count);
// Premultiplied copy for the kit.
QImage BitmapFromGdiplus(const QImage& bitmap);
// Straight-alpha ARGB image holding the kit bitmap's bytes unchanged.
QImage GdiplusFromBitmap(const QImage& kitBitmap);
QImage CreateGdiplusFromPixels(const void* pixels, int width, int height, QImage::Format format);
// The picture cut to the largest ellipse inside it, transparent around it.
QImage MakeEllipseBitmap(const QImage& image);

// The extension decides the format, without regard to case (.jpg/.jpeg are
// JPEG). quality 0..100 applies where the format has one. False, with no
// file left behind, when the image is null, the extension has no encoder or
// the file cannot be written.
bool SaveImageFile(const QImage& image, const std::wstring& path, int quality);
// "image/jpeg" for .jpg and .jpeg, else "image/" + the extension, lower case.
bool MimeTypeFromPath(const std::wstring& path, std::wstring& mime);
// The encoder (Qt format name) for a mime type; false when there is none.
bool GetEncoderClsid(const std::wstring& mime, std::string& format);
