#include "GifWriter.h"

#include <QPainter>

#include <map>
#include <unordered_map>

namespace {

void Le16(QByteArray& out, int v) {
    out.append(char(v & 0xFF));
    out.append(char((v >> 8) & 0xFF));
}

// LZW with variable code width, as GIF decoders expect it: the width grows
// after the code that fills the current width is sent, and a full table is
// cleared.
void Lzw(const std::vector<uint8_t>& px, QByteArray& out) {
    constexpr int kMin = 8, kClear = 1 << kMin, kEnd = kClear + 1;
    QByteArray block;
    uint32_t acc = 0;
    int bits = 0, size = kMin + 1, next = kEnd + 1;
    auto put = [&](int code) {
        acc |= uint32_t(code) << bits;
        bits += size;
        while (bits >= 8) {
            block.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
            if (block.size() == 255) {
                out.append(char(255));
                out.append(block);
                block.clear();
            }
        }
    };
    auto sendCode = [&](int code) {
        put(code);
        if (next == (1 << size) && size < 12) ++size;
    };
    std::unordered_map<uint32_t, int> dict;
    out.append(char(kMin));
    put(kClear);
    int prefix = px.empty() ? 0 : px[0];
    for (size_t i = 1; i < px.size(); ++i) {
        uint32_t key = uint32_t(prefix) << 8 | px[i];
        if (auto it = dict.find(key); it != dict.end()) {
            prefix = it->second;
            continue;
        }
        sendCode(prefix);
        if (next < 4096) {
            dict[key] = next++;
        } else {
            put(kClear);
            dict.clear();
            next = kEnd + 1;
            size = kMin + 1;
        }
        prefix = px[i];
    }
    sendCode(prefix);
    put(kEnd);
    if (bits > 0) block.append(char(acc & 0xFF));
    if (!block.isEmpty()) {
        out.append(char(block.size()));
        out.append(block);
    }
    out.append('\0');
}

}  // namespace

QByteArray WriteGif(const std::vector<QImage>& frames, int delayMs, QColor matte) {
    if (frames.empty()) return {};
    const QSize size = frames[0].size();
    // Lay every frame over the matte and collect its colours; index 0 is transparent.
    std::vector<QImage> flat;
    std::map<QRgb, int> colours;
    for (const QImage& f : frames) {
        QImage src = f.convertToFormat(QImage::Format_ARGB32);
        QImage over(size, QImage::Format_ARGB32);
        over.fill(matte);
        QPainter(&over).drawImage(0, 0, src);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                if (qAlpha(src.pixel(x, y)) == 0)
                    over.setPixel(x, y, 0);
                else
                    colours.emplace(over.pixel(x, y) | 0xFF000000u, 0);
            }
        flat.push_back(over);
    }
    // Too many colours: a 6x6x6 cube.
    const bool cube = colours.size() > 255;
    std::vector<QRgb> palette(256, 0);
    if (cube) {
        for (int i = 0; i < 216; ++i) palette[size_t(i + 1)] = qRgb(i / 36 * 51, i / 6 % 6 * 51, i % 6 * 51);
    } else {
        int n = 1;
        for (auto& [rgb, index] : colours) {
            index = n;
            palette[size_t(n++)] = rgb;
        }
    }
    auto indexOf = [&](QRgb p) -> uint8_t {
        if (qAlpha(p) == 0) return 0;
        if (!cube) return uint8_t(colours[p | 0xFF000000u]);
        auto q = [](int c) { return (c + 25) / 51; };
        return uint8_t(1 + q(qRed(p)) * 36 + q(qGreen(p)) * 6 + q(qBlue(p)));
    };

    QByteArray out("GIF89a");
    Le16(out, size.width());
    Le16(out, size.height());
    out.append(char(0xF7));  // global table of 256 entries
    out.append('\0');
    out.append('\0');
    for (QRgb c : palette) {
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
    Le16(out, 0);  // loop for ever
    out.append('\0');
    for (const QImage& f : flat) {
        out.append("\x21\xF9\x04", 3);
        out.append(char(0x09));  // restore to background, transparent index given
        Le16(out, (delayMs + 5) / 10);
        out.append('\0');
        out.append('\0');
        out.append(char(0x2C));
        Le16(out, 0);
        Le16(out, 0);
        Le16(out, size.width());
        Le16(out, size.height());
        out.append('\0');
        std::vector<uint8_t> px;
        px.reserve(size_t(size.width() * size.height()));
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) px.push_back(indexOf(f.pixel(x, y)));
        Lzw(px, out);
    }
    out.append(char(0x3B));
    return out;
}
