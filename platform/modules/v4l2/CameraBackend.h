#pragma once
// Device access of the camera source. The real backend talks V4L2; the
// test-pattern backend stands in on machines without a camera and is chosen
// with OMBRILO_CAMERA_BACKEND=testpattern.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ombrilo::capture_v4l2 {

// Pixel formats as V4L2 fourcc codes.
constexpr uint32_t Fourcc(char a, char b, char c, char d) {
    return (uint32_t)a | ((uint32_t)b << 8) | ((uint32_t)c << 16) | ((uint32_t)d << 24);
}
constexpr uint32_t kYUYV = Fourcc('Y', 'U', 'Y', 'V');
constexpr uint32_t kNV12 = Fourcc('N', 'V', '1', '2');
constexpr uint32_t kMJPG = Fourcc('M', 'J', 'P', 'G');

struct DeviceInfo {
    std::string name;  // shown to the user (card name)
    std::string id;    // stable value written to "video_device_id"
};

struct FrameSize {
    uint32_t width = 0, height = 0;
    std::vector<int64_t> intervals;  // 100 ns units, fastest first
};

struct FormatInfo {
    uint32_t fourcc = 0;
    std::vector<FrameSize> sizes;
};

struct StreamParams {
    uint32_t fourcc = 0;
    uint32_t width = 0, height = 0;
    int64_t interval = 0;  // 100 ns units
};

struct Frame {
    uint32_t fourcc;
    uint32_t width, height;
    uint32_t stride;  // bytes a row (packed formats)
    const uint8_t* data;
    size_t size;
    uint64_t timestampNs;  // monotonic clock (os_gettime_ns)
};

// One adjustable setting of a device (brightness, white balance, focus, ...)
// as V4L2 describes it.
struct ControlInfo {
    enum Type : int { kInteger = 1, kBoolean = 2, kMenu = 3, kIntegerMenu = 9 };
    uint32_t id = 0;
    std::string name;
    int type = kInteger;
    int32_t minimum = 0, maximum = 0, step = 1, defaultValue = 0, value = 0;
    bool readOnly = false;  // shown, not changed (set by the device itself, e.g. while on auto)
    std::vector<std::pair<int32_t, std::string>> menu;  // index and label, menus only
};

using FrameCallback = std::function<void(const Frame&)>;

class CameraStream {
public:
    virtual ~CameraStream() = default;  // stops capture; no callback after return
    virtual StreamParams Params() const = 0;
};

class CameraBackend {
public:
    virtual ~CameraBackend() = default;
    virtual std::vector<DeviceInfo> ListDevices() = 0;
    virtual std::vector<FormatInfo> ListFormats(const std::string& id) = 0;
    // The device's own current format, for "device default".
    virtual bool DefaultParams(const std::string& id, StreamParams& out) = 0;
    virtual std::unique_ptr<CameraStream> Open(const std::string& id, const StreamParams& params, FrameCallback cb,
                                               std::string* error) = 0;
    // The device's controls with their current values; empty when it has none
    // or cannot be opened.
    virtual std::vector<ControlInfo> ListControls(const std::string& id) = 0;
    // Sets one control; false when the device refuses it.
    virtual bool SetControl(const std::string& id, uint32_t control, int32_t value) = 0;
};

std::unique_ptr<CameraBackend> MakeV4l2Backend();
std::unique_ptr<CameraBackend> MakeTestPatternBackend();
// The backend the environment selects.
CameraBackend& Backend();

// Choice of format for a size and interval (interval <= 0: the fastest
// offered). Prefers formats that need no decoding when they offer the rate.
bool ChooseParams(const std::vector<FormatInfo>& formats, uint32_t width, uint32_t height, int64_t interval,
                  StreamParams& out);

// Whether the list offers exactly this format, size and interval.
bool Offers(const std::vector<FormatInfo>& formats, const StreamParams& p);

// "WxH" with decimal width and height, both positive; nothing else.
bool ParseResolution(const std::string& text, uint32_t& width, uint32_t& height);

}  // namespace ombrilo::capture_v4l2
