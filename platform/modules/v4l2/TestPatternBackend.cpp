// A camera without hardware: colour bars (red, green, blue, white from left
// to right) in YUYV or as MJPEG, paced at the chosen frame interval.
#include "CameraBackend.h"

#include <linux/videodev2.h>

#include <map>
#include <mutex>

#include <util/platform.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
}

#include <atomic>
#include <chrono>
#include <thread>

namespace ombrilo::capture_v4l2 {

namespace {

struct Yuv {
    uint8_t y, u, v;
};

// BT.601; limited range for YUYV, full range (JFIF) for MJPEG.
Yuv ToYuv(int r, int g, int b, bool full) {
    double y = 0.299 * r + 0.587 * g + 0.114 * b;
    double u = (b - y) / 1.772, v = (r - y) / 1.402;
    auto clamp = [](double x) { return (uint8_t)std::min(255.0, std::max(0.0, x + 0.5)); };
    if (full) return {clamp(y), clamp(u + 128), clamp(v + 128)};
    return {clamp(16 + y * 219 / 255), clamp(128 + u * 224 / 255), clamp(128 + v * 224 / 255)};
}

const int kBars[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

Yuv BarAt(uint32_t x, uint32_t width, bool full) {
    uint32_t i = std::min<uint32_t>(3, x * 4 / width);
    return ToYuv(kBars[i][0], kBars[i][1], kBars[i][2], full);
}

std::vector<uint8_t> MakeYuyv(uint32_t w, uint32_t h) {
    std::vector<uint8_t> buf((size_t)w * h * 2);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x + 1 < w; x += 2) {
            Yuv c = BarAt(x, w, false);
            uint8_t* p = &buf[((size_t)y * w + x) * 2];
            p[0] = c.y, p[1] = c.u, p[2] = c.y, p[3] = c.v;
        }
    return buf;
}

std::vector<uint8_t> MakeMjpeg(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) return out;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    AVFrame* frame = av_frame_alloc();
    AVPacket* pkt = av_packet_alloc();
    ctx->width = (int)w;
    ctx->height = (int)h;
    ctx->pix_fmt = AV_PIX_FMT_YUVJ422P;
    ctx->time_base = {1, 30};
    ctx->flags |= AV_CODEC_FLAG_QSCALE;
    ctx->global_quality = FF_QP2LAMBDA * 2;
    if (avcodec_open2(ctx, codec, nullptr) == 0) {
        frame->format = ctx->pix_fmt;
        frame->width = ctx->width;
        frame->height = ctx->height;
        frame->quality = ctx->global_quality;
        if (av_frame_get_buffer(frame, 0) == 0) {
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    Yuv c = BarAt(x, w, true);
                    frame->data[0][y * frame->linesize[0] + x] = c.y;
                    if (x % 2 == 0) {
                        frame->data[1][y * frame->linesize[1] + x / 2] = c.u;
                        frame->data[2][y * frame->linesize[2] + x / 2] = c.v;
                    }
                }
            if (avcodec_send_frame(ctx, frame) == 0 && avcodec_send_frame(ctx, nullptr) == 0 &&
                avcodec_receive_packet(ctx, pkt) == 0)
                out.assign(pkt->data, pkt->data + pkt->size);
        }
    }
    av_packet_free(&pkt);
    av_frame_free(&frame);
    avcodec_free_context(&ctx);
    return out;
}

class PatternStream : public CameraStream {
public:
    PatternStream(StreamParams p, FrameCallback cb) : m_params(p), m_cb(std::move(cb)) {
        m_data = p.fourcc == kMJPG ? MakeMjpeg(p.width, p.height) : MakeYuyv(p.width, p.height);
    }
    bool Start() {
        if (m_data.empty()) return false;
        m_thread = std::thread([this] { Loop(); });
        return true;
    }
    ~PatternStream() override {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }
    StreamParams Params() const override { return m_params; }

private:
    void Loop() {
        auto period = std::chrono::nanoseconds(m_params.interval * 100);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            Frame f{m_params.fourcc, m_params.width, m_params.height, m_params.fourcc == kYUYV ? m_params.width * 2 : 0,
                    m_data.data(),   m_data.size(),  os_gettime_ns()};
            m_cb(f);
            next += period;
            // Sleep in short steps so that closing never waits a whole frame.
            while (!m_stop && std::chrono::steady_clock::now() < next)
                std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(next - std::chrono::steady_clock::now(),
                                                                               std::chrono::milliseconds(10)));
        }
    }

    StreamParams m_params;
    FrameCallback m_cb;
    std::vector<uint8_t> m_data;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The controls a common webcam offers, as V4L2 would list them; values are
// kept per device for the life of the process, as a driver keeps them.
std::vector<ControlInfo> ControlTable() {
    ControlInfo brightness{V4L2_CID_BRIGHTNESS, "Brightness", ControlInfo::kInteger, -64, 64, 1, 0, 0, false, {}};
    ControlInfo contrast{V4L2_CID_CONTRAST, "Contrast", ControlInfo::kInteger, 0, 95, 1, 32, 32, false, {}};
    ControlInfo saturation{V4L2_CID_SATURATION, "Saturation", ControlInfo::kInteger, 0, 100, 1, 64, 64, false, {}};
    ControlInfo autoWb{
        V4L2_CID_AUTO_WHITE_BALANCE, "White Balance, Automatic", ControlInfo::kBoolean, 0, 1, 1, 1, 1, false, {}};
    ControlInfo wb{V4L2_CID_WHITE_BALANCE_TEMPERATURE,
                   "White Balance Temperature",
                   ControlInfo::kInteger,
                   2800,
                   6500,
                   10,
                   4600,
                   4600,
                   false,
                   {}};
    ControlInfo power{V4L2_CID_POWER_LINE_FREQUENCY,
                      "Power Line Frequency",
                      ControlInfo::kMenu,
                      0,
                      2,
                      1,
                      1,
                      1,
                      false,
                      {{0, "Disabled"}, {1, "50 Hz"}, {2, "60 Hz"}}};
    ControlInfo focus{V4L2_CID_FOCUS_ABSOLUTE, "Focus, Absolute", ControlInfo::kInteger, 0, 250, 5, 0, 0, false, {}};
    return {brightness, contrast, saturation, autoWb, wb, power, focus};
}

std::mutex g_controlsLock;
std::map<std::string, std::vector<ControlInfo>> g_controls;

class TestPatternBackend : public CameraBackend {
public:
    std::vector<ControlInfo> ListControls(const std::string& id) override {
        StreamParams known;
        if (!DefaultParams(id, known)) return {};
        std::lock_guard<std::mutex> lock(g_controlsLock);
        auto it = g_controls.find(id);
        if (it == g_controls.end()) it = g_controls.emplace(id, ControlTable()).first;
        std::vector<ControlInfo> out = it->second;
        // The temperature is the camera's own while white balance is automatic.
        for (ControlInfo& c : out)
            if (c.id == V4L2_CID_WHITE_BALANCE_TEMPERATURE)
                for (const ControlInfo& a : out)
                    if (a.id == V4L2_CID_AUTO_WHITE_BALANCE) c.readOnly = a.value != 0;
        return out;
    }

    bool SetControl(const std::string& id, uint32_t control, int32_t value) override {
        std::vector<ControlInfo> now = ListControls(id);
        std::lock_guard<std::mutex> lock(g_controlsLock);
        auto it = g_controls.find(id);
        if (it == g_controls.end()) return false;
        for (size_t i = 0; i < it->second.size(); ++i) {
            ControlInfo& c = it->second[i];
            if (c.id != control) continue;
            // As a driver answers: out of range or set by the device itself.
            if (value < c.minimum || value > c.maximum || now[i].readOnly) return false;
            c.value = value;
            return true;
        }
        return false;
    }

    std::vector<DeviceInfo> ListDevices() override {
        // Two devices of one name, as two identical webcams would show.
        return {{"Ombrilo Test Camera", "testpattern:0"}, {"Ombrilo Test Camera", "testpattern:1"}};
    }

    std::vector<FormatInfo> ListFormats(const std::string& id) override {
        if (id == "testpattern:0")
            return {{kYUYV, {{320, 240, {333333, 666666}}, {640, 480, {333333, 666666}}, {1280, 720, {666666}}}},
                    {kMJPG, {{640, 480, {333333}}, {1280, 720, {333333}}, {1920, 1080, {333333}}}}};
        if (id == "testpattern:1") return {{kMJPG, {{640, 360, {333333, 500000}}}}};
        return {};
    }

    bool DefaultParams(const std::string& id, StreamParams& out) override {
        if (id == "testpattern:0")
            out = {kYUYV, 640, 480, 333333};
        else if (id == "testpattern:1")
            out = {kMJPG, 640, 360, 333333};
        else
            return false;
        return true;
    }

    std::unique_ptr<CameraStream> Open(const std::string& id, const StreamParams& p, FrameCallback cb,
                                       std::string* error) override {
        if (!Offers(ListFormats(id), p)) {
            if (error) *error = "format not offered by " + id;
            return nullptr;
        }
        auto s = std::make_unique<PatternStream>(p, std::move(cb));
        if (!s->Start()) {
            if (error) *error = "pattern encoding failed";
            return nullptr;
        }
        return s;
    }
};

}  // namespace

std::unique_ptr<CameraBackend> MakeTestPatternBackend() { return std::make_unique<TestPatternBackend>(); }

}  // namespace ombrilo::capture_v4l2
