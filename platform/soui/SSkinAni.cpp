#include "platform/soui/SSkinAni.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SResProvider.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include <array>
#include <cstring>

namespace SOUI {
namespace {

// Frames and pixels one skin may hold: a hostile file must not exhaust memory.
constexpr int kMaxFrames = 4096;
constexpr qint64 kMaxPixels = 64ll * 1024 * 1024;
constexpr int kMaxSide = 16384;
constexpr int kMinDelayMs = 10;
constexpr int kDefaultDelayMs = 100;

bool FitsBudget(QSize frame, size_t frames) {
    if (frame.width() <= 0 || frame.height() <= 0 || frame.width() > kMaxSide || frame.height() > kMaxSide)
        return false;
    return qint64(frame.width()) * frame.height() * qint64(frames + 1) <= kMaxPixels && frames < size_t(kMaxFrames);
}

}  // namespace

void SSkinAni::Clear() {
    m_frames.clear();
    m_delays.clear();
    m_plays = 0;
}

const QImage& SSkinAni::GetFrame(int frame) const {
    static const QImage kNone;
    if (frame < 0 || frame >= int(m_frames.size())) return kNone;
    return m_frames[size_t(frame)];
}

void SSkinAni::Draw(QPainter& p, const QRect& rc, int frame) const {
    if (m_frames.empty()) return;
    if (frame < 0 || frame >= int(m_frames.size())) frame = 0;
    p.drawImage(rc, m_frames[size_t(frame)]);
}

CSize SSkinAni::GetSkinSize() const {
    if (m_frames.empty()) return CSize();
    return CSize(m_frames[0].width(), m_frames[0].height());
}

int SSkinAni::GetFrameDelay(int frame) const {
    if (frame < 0 || frame >= int(m_delays.size())) return kDefaultDelayMs;
    return m_delays[size_t(frame)];
}

bool SSkinAni::SetAttribute(const SStringW& name, const SStringW& value) {
    if (name != L"src") return false;
    Clear();
    auto* app = SApplication::getSingletonPtr();
    if (!app) return true;
    SStringW type, res;
    SplitResId(value, L"gif", type, res);
    std::string data;
    if (app->GetRawData(type, res, data)) LoadFromData(data);
    return true;
}

bool SSkinGif::LoadFromData(const std::string& data) {
    Clear();
    QByteArray bytes(data.data(), qsizetype(data.size()));
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    QImageReader reader(&buf, "gif");
    if (!reader.canRead()) return false;
    QImage img;
    while (reader.read(&img)) {
        if (!FitsBudget(img.size(), m_frames.size())) {
            Clear();
            return false;
        }
        // Each frame Qt returns is already composed over the earlier ones.
        m_frames.push_back(img.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        int d = reader.nextImageDelay();
        m_delays.push_back(d <= 0 ? kDefaultDelayMs : std::max(kMinDelayMs, d));
    }
    // Qt: -1 repeats for ever, n repeats n more times after the first pass.
    int loops = reader.loopCount();
    m_plays = loops < 0 ? 0 : loops + 1;
    return !m_frames.empty();
}

// ---- Animated PNG ----

namespace {

uint32_t Crc32(const uint8_t* p, size_t n, uint32_t crc = 0) {
    static const auto table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t Be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void PutBe32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void PutChunk(std::string& out, const char type[4], const uint8_t* data, size_t n) {
    PutBe32(out, uint32_t(n));
    size_t start = out.size();
    out.append(type, 4);
    out.append(reinterpret_cast<const char*>(data), n);
    PutBe32(out, Crc32(reinterpret_cast<const uint8_t*>(out.data() + start), n + 4));
}

struct FrameCtl {
    uint32_t width = 0, height = 0, x = 0, y = 0;
    int delayMs = kDefaultDelayMs;
    uint8_t dispose = 0, blend = 0;
    std::string idat;  // the frame's compressed data
};

constexpr uint8_t kPngSig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

}  // namespace

bool SSkinAPNG::LoadFromData(const std::string& data) {
    Clear();
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    size_t n = data.size();
    if (n < 8 || std::memcmp(p, kPngSig, 8) != 0) return false;

    std::string ihdr, shared;  // shared: chunks every frame needs (palette, transparency, gamma)
    std::vector<FrameCtl> frames;
    uint32_t plays = 0;
    bool animated = false, seenIdat = false, defaultIsFrame = false;
    for (size_t off = 8; off + 12 <= n;) {
        uint32_t len = Be32(p + off);
        if (len > n - off - 12) return false;
        const char* type = reinterpret_cast<const char*>(p + off + 4);
        const uint8_t* body = p + off + 8;
        if (Crc32(p + off + 4, len + 4) != Be32(body + len)) return false;
        off += 12 + size_t(len);
        auto is = [type](const char* t) { return std::memcmp(type, t, 4) == 0; };
        if (is("IHDR")) {
            if (len != 13) return false;
            ihdr.assign(reinterpret_cast<const char*>(body), len);
        } else if (is("acTL")) {
            if (len != 8) return false;
            animated = true;
            plays = Be32(body + 4);
        } else if (is("fcTL")) {
            if (len != 26) return false;
            FrameCtl f;
            f.width = Be32(body + 4);
            f.height = Be32(body + 8);
            f.x = Be32(body + 12);
            f.y = Be32(body + 16);
            uint16_t num = Be16(body + 20), den = Be16(body + 22);
            f.delayMs = int(qint64(num) * 1000 / (den ? den : 100));
            f.delayMs = std::max(kMinDelayMs, f.delayMs);
            f.dispose = body[24];
            f.blend = body[25];
            if (!seenIdat) defaultIsFrame = true;
            frames.push_back(std::move(f));
            if (frames.size() > size_t(kMaxFrames)) return false;
        } else if (is("IDAT")) {
            seenIdat = true;
            if (defaultIsFrame && !frames.empty()) frames.back().idat.append(reinterpret_cast<const char*>(body), len);
        } else if (is("fdAT")) {
            if (len < 4 || frames.empty()) return false;
            frames.back().idat.append(reinterpret_cast<const char*>(body + 4), len - 4);
        } else if (is("IEND")) {
            break;
        } else if (!seenIdat && !is("acTL")) {
            // Ancillary and palette chunks before the image data belong to every frame.
            PutChunk(shared, type, body, len);
        }
    }
    if (ihdr.size() != 13) return false;
    const auto* h = reinterpret_cast<const uint8_t*>(ihdr.data());
    QSize canvasSize(int(std::min<uint32_t>(Be32(h), kMaxSide + 1)),
                     int(std::min<uint32_t>(Be32(h + 4), kMaxSide + 1)));

    if (!animated || frames.empty()) {
        // A still PNG: one frame.
        QImage still = QImage::fromData(reinterpret_cast<const uchar*>(data.data()), int(data.size()), "PNG");
        if (still.isNull() || !FitsBudget(still.size(), 0)) return false;
        m_frames.push_back(still.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        m_delays.push_back(kDefaultDelayMs);
        m_plays = 1;
        return true;
    }
    if (!FitsBudget(canvasSize, frames.size())) return false;

    QImage canvas(canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    for (size_t i = 0; i < frames.size(); ++i) {
        FrameCtl& f = frames[i];
        QRect area(int(f.x), int(f.y), int(f.width), int(f.height));
        if (f.width == 0 || f.height == 0 || f.x > uint32_t(kMaxSide) || f.y > uint32_t(kMaxSide) ||
            !QRect(QPoint(0, 0), canvasSize).contains(area) || f.idat.empty()) {
            Clear();
            return false;
        }
        // One frame as a PNG of its own: the header with the frame's size,
        // the shared chunks and the frame's data.
        std::string png(reinterpret_cast<const char*>(kPngSig), 8);
        std::string hdr = ihdr;
        auto* hw = reinterpret_cast<uint8_t*>(hdr.data());
        for (int k = 0; k < 4; ++k) {
            hw[k] = uint8_t(f.width >> (24 - 8 * k));
            hw[4 + k] = uint8_t(f.height >> (24 - 8 * k));
        }
        PutChunk(png, "IHDR", hw, 13);
        png += shared;
        PutChunk(png, "IDAT", reinterpret_cast<const uint8_t*>(f.idat.data()), f.idat.size());
        PutChunk(png, "IEND", nullptr, 0);
        QImage part = QImage::fromData(reinterpret_cast<const uchar*>(png.data()), int(png.size()), "PNG");
        if (part.isNull()) {
            Clear();
            return false;
        }
        QImage before = f.dispose == 2 ? canvas.copy(area) : QImage();
        {
            QPainter painter(&canvas);
            painter.setCompositionMode(f.blend == 0 ? QPainter::CompositionMode_Source
                                                    : QPainter::CompositionMode_SourceOver);
            painter.drawImage(area.topLeft(), part.convertToFormat(QImage::Format_ARGB32_Premultiplied));
        }
        m_frames.push_back(canvas);
        m_delays.push_back(f.delayMs);
        // What the next frame starts from.
        QPainter painter(&canvas);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (f.dispose == 1 || (f.dispose == 2 && i == 0))
            painter.fillRect(area, Qt::transparent);
        else if (f.dispose == 2)
            painter.drawImage(area.topLeft(), before);
    }
    m_plays = int(std::min<uint32_t>(plays, 1u << 20));
    return true;
}

}  // namespace SOUI
