// Cameras through the kernel's V4L2 interface: capability and format
// enumeration, mmap streaming on a capture thread.
#include "CameraBackend.h"

#include <util/platform.h>

#include <linux/videodev2.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ombrilo::capture_v4l2 {

namespace fs = std::filesystem;

namespace {

int Xioctl(int fd, unsigned long req, void* arg) {
    int r;
    do r = ioctl(fd, req, arg);
    while (r < 0 && errno == EINTR);
    return r;
}

// Device ids come from stored settings: only character devices under /dev
// are ever opened, and never in a way that could block.
int OpenDevice(const std::string& id) {
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(id), ec);
    if (ec || p.string().rfind("/dev/", 0) != 0) return -1;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) return -1;
    return open(p.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
}

bool IsCapture(int fd, std::string* card) {
    v4l2_capability cap;
    std::memset(&cap, 0, sizeof(cap));
    if (Xioctl(fd, VIDIOC_QUERYCAP, &cap) < 0) return false;
    uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING)) return false;
    if (card) *card = reinterpret_cast<const char*>(cap.card);
    return true;
}

std::vector<int64_t> Intervals(int fd, uint32_t fourcc, uint32_t w, uint32_t h) {
    std::vector<int64_t> out;
    v4l2_frmivalenum iv;
    std::memset(&iv, 0, sizeof(iv));
    iv.pixel_format = fourcc;
    iv.width = w;
    iv.height = h;
    for (iv.index = 0; Xioctl(fd, VIDIOC_ENUM_FRAMEINTERVALS, &iv) == 0; ++iv.index) {
        if (iv.type == V4L2_FRMIVAL_TYPE_DISCRETE) {
            if (iv.discrete.denominator)
                out.push_back((int64_t)iv.discrete.numerator * 10000000 / iv.discrete.denominator);
        } else {
            // Stepwise or continuous: offer the common rates inside the range.
            auto toUnits = [](const v4l2_fract& f) {
                return f.denominator ? (int64_t)f.numerator * 10000000 / f.denominator : 0;
            };
            int64_t lo = toUnits(iv.stepwise.min), hi = toUnits(iv.stepwise.max);
            for (int fps : {60, 30, 25, 20, 15, 10, 5}) {
                int64_t u = 10000000 / fps;
                if (u >= lo && u <= hi) out.push_back(u);
            }
            break;
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

class V4l2Stream : public CameraStream {
public:
    V4l2Stream(int fd, StreamParams p, FrameCallback cb) : m_fd(fd), m_params(p), m_cb(std::move(cb)) {}
    ~V4l2Stream() override {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Xioctl(m_fd, VIDIOC_STREAMOFF, &type);
        for (auto& b : m_bufs)
            if (b.ptr != MAP_FAILED) munmap(b.ptr, b.len);
        close(m_fd);
    }
    StreamParams Params() const override { return m_params; }

    bool Start(std::string* error) {
        v4l2_requestbuffers req;
        std::memset(&req, 0, sizeof(req));
        req.count = 4;
        req.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        req.memory = V4L2_MEMORY_MMAP;
        if (Xioctl(m_fd, VIDIOC_REQBUFS, &req) < 0 || req.count < 2) {
            if (error) *error = "VIDIOC_REQBUFS failed";
            return false;
        }
        for (uint32_t i = 0; i < req.count; ++i) {
            v4l2_buffer b;
            std::memset(&b, 0, sizeof(b));
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            b.index = i;
            if (Xioctl(m_fd, VIDIOC_QUERYBUF, &b) < 0) return Fail(error, "VIDIOC_QUERYBUF failed");
            void* ptr = mmap(nullptr, b.length, PROT_READ | PROT_WRITE, MAP_SHARED, m_fd, b.m.offset);
            m_bufs.push_back({ptr, b.length});
            if (ptr == MAP_FAILED) return Fail(error, "mmap failed");
            if (Xioctl(m_fd, VIDIOC_QBUF, &b) < 0) return Fail(error, "VIDIOC_QBUF failed");
        }
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Xioctl(m_fd, VIDIOC_STREAMON, &type) < 0) return Fail(error, "VIDIOC_STREAMON failed");
        m_thread = std::thread([this] { Loop(); });
        return true;
    }

private:
    struct Buf {
        void* ptr;
        size_t len;
    };
    bool Fail(std::string* error, const char* what) {
        if (error) *error = what;
        return false;
    }

    void Loop() {
        while (!m_stop) {
            pollfd pfd{m_fd, POLLIN, 0};
            int r = poll(&pfd, 1, 100);
            if (r < 0 && errno != EINTR) break;
            if (r <= 0) continue;
            if (pfd.revents & (POLLERR | POLLHUP)) break;  // unplugged
            v4l2_buffer b;
            std::memset(&b, 0, sizeof(b));
            b.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            b.memory = V4L2_MEMORY_MMAP;
            if (Xioctl(m_fd, VIDIOC_DQBUF, &b) < 0) {
                if (errno == EAGAIN) continue;
                break;
            }
            if (b.index < m_bufs.size() && !(b.flags & V4L2_BUF_FLAG_ERROR) && b.bytesused > 0) {
                uint64_t ts = os_gettime_ns();
                if ((b.flags & V4L2_BUF_FLAG_TIMESTAMP_MASK) == V4L2_BUF_FLAG_TIMESTAMP_MONOTONIC) {
                    uint64_t t = (uint64_t)b.timestamp.tv_sec * 1000000000ull + (uint64_t)b.timestamp.tv_usec * 1000ull;
                    if (t && t <= ts) ts = t;
                }
                Frame f{m_params.fourcc,
                        m_params.width,
                        m_params.height,
                        m_stride,
                        static_cast<const uint8_t*>(m_bufs[b.index].ptr),
                        std::min<size_t>(b.bytesused, m_bufs[b.index].len),
                        ts};
                m_cb(f);
            }
            Xioctl(m_fd, VIDIOC_QBUF, &b);
        }
    }

public:
    uint32_t m_stride = 0;

private:
    int m_fd;
    StreamParams m_params;
    FrameCallback m_cb;
    std::vector<Buf> m_bufs;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

class V4l2Backend : public CameraBackend {
public:
    std::vector<DeviceInfo> ListDevices() override {
        std::vector<DeviceInfo> out;
        std::error_code ec;
        // Prefer the by-id link as the id: it survives re-plugging.
        std::vector<std::pair<std::string, std::string>> byId;  // real node, link
        for (const auto& e : fs::directory_iterator("/dev/v4l/by-id", ec)) {
            std::error_code ec2;
            auto real = fs::canonical(e.path(), ec2);
            if (!ec2) byId.emplace_back(real.string(), e.path().string());
        }
        std::vector<std::string> nodes;
        for (const auto& e : fs::directory_iterator("/dev", ec)) {
            std::string n = e.path().filename().string();
            if (n.rfind("video", 0) == 0) nodes.push_back(e.path().string());
        }
        std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        for (const auto& node : nodes) {
            int fd = OpenDevice(node);
            if (fd < 0) continue;
            std::string card;
            bool ok = IsCapture(fd, &card);
            close(fd);
            if (!ok) continue;
            std::string id = node;
            for (const auto& [real, link] : byId)
                if (real == node) {
                    id = link;
                    break;
                }
            out.push_back({card.empty() ? node : card, id});
        }
        return out;
    }

    std::vector<FormatInfo> ListFormats(const std::string& id) override {
        std::vector<FormatInfo> out;
        int fd = OpenDevice(id);
        if (fd < 0) return out;
        v4l2_fmtdesc fd_desc;
        std::memset(&fd_desc, 0, sizeof(fd_desc));
        fd_desc.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        for (fd_desc.index = 0; Xioctl(fd, VIDIOC_ENUM_FMT, &fd_desc) == 0; ++fd_desc.index) {
            uint32_t fcc = fd_desc.pixelformat;
            if (fcc != kYUYV && fcc != kNV12 && fcc != kMJPG) continue;
            FormatInfo fi;
            fi.fourcc = fcc;
            v4l2_frmsizeenum m_fs;
            std::memset(&m_fs, 0, sizeof(m_fs));
            m_fs.pixel_format = fcc;
            for (m_fs.index = 0; Xioctl(fd, VIDIOC_ENUM_FRAMESIZES, &m_fs) == 0; ++m_fs.index) {
                if (m_fs.type == V4L2_FRMSIZE_TYPE_DISCRETE) {
                    FrameSize s{m_fs.discrete.width, m_fs.discrete.height,
                                Intervals(fd, fcc, m_fs.discrete.width, m_fs.discrete.height)};
                    if (!s.intervals.empty()) fi.sizes.push_back(std::move(s));
                } else {
                    // Stepwise sizes: offer the common ones inside the range.
                    const auto& sw = m_fs.stepwise;
                    static const uint32_t common[][2] = {{320, 240}, {640, 360},  {640, 480},
                                                         {800, 600}, {1280, 720}, {1920, 1080}};
                    for (const auto& c : common) {
                        if (c[0] < sw.min_width || c[0] > sw.max_width || c[1] < sw.min_height || c[1] > sw.max_height)
                            continue;
                        FrameSize s{c[0], c[1], Intervals(fd, fcc, c[0], c[1])};
                        if (!s.intervals.empty()) fi.sizes.push_back(std::move(s));
                    }
                    break;
                }
            }
            if (!fi.sizes.empty()) out.push_back(std::move(fi));
        }
        close(fd);
        return out;
    }

    bool DefaultParams(const std::string& id, StreamParams& out) override {
        int fd = OpenDevice(id);
        if (fd < 0) return false;
        v4l2_format fmt;
        std::memset(&fmt, 0, sizeof(fmt));
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        bool ok = Xioctl(fd, VIDIOC_G_FMT, &fmt) == 0;
        v4l2_streamparm parm;
        std::memset(&parm, 0, sizeof(parm));
        parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        int64_t iv = 0;
        if (Xioctl(fd, VIDIOC_G_PARM, &parm) == 0 && parm.parm.capture.timeperframe.denominator)
            iv = (int64_t)parm.parm.capture.timeperframe.numerator * 10000000 /
                 parm.parm.capture.timeperframe.denominator;
        close(fd);
        if (!ok) return false;
        out = {fmt.fmt.pix.pixelformat, fmt.fmt.pix.width, fmt.fmt.pix.height, iv};
        return true;
    }

    std::vector<ControlInfo> ListControls(const std::string& id) override {
        std::vector<ControlInfo> out;
        int fd = OpenDevice(id);
        if (fd < 0) return out;
        v4l2_queryctrl q;
        std::memset(&q, 0, sizeof(q));
        q.id = V4L2_CTRL_FLAG_NEXT_CTRL;
        while (Xioctl(fd, VIDIOC_QUERYCTRL, &q) == 0 && out.size() < 256) {
            const uint32_t cid = q.id;
            q.id |= V4L2_CTRL_FLAG_NEXT_CTRL;
            if (q.flags & V4L2_CTRL_FLAG_DISABLED) continue;
            if (q.type != V4L2_CTRL_TYPE_INTEGER && q.type != V4L2_CTRL_TYPE_BOOLEAN && q.type != V4L2_CTRL_TYPE_MENU &&
                q.type != V4L2_CTRL_TYPE_INTEGER_MENU)
                continue;
            ControlInfo c;
            c.id = cid;
            c.name.assign(reinterpret_cast<const char*>(q.name), strnlen(reinterpret_cast<const char*>(q.name), 32));
            c.type = static_cast<int>(q.type);
            c.minimum = q.minimum;
            c.maximum = q.maximum;
            c.step = q.step > 0 ? q.step : 1;
            c.defaultValue = q.default_value;
            c.readOnly = (q.flags & (V4L2_CTRL_FLAG_READ_ONLY | V4L2_CTRL_FLAG_GRABBED | V4L2_CTRL_FLAG_INACTIVE)) != 0;
            v4l2_control value;
            std::memset(&value, 0, sizeof(value));
            value.id = cid;
            c.value = Xioctl(fd, VIDIOC_G_CTRL, &value) == 0 ? value.value : q.default_value;
            if (c.type == ControlInfo::kMenu || c.type == ControlInfo::kIntegerMenu) {
                for (int32_t i = std::max(q.minimum, 0); i <= q.maximum && i < 256; ++i) {
                    v4l2_querymenu m;
                    std::memset(&m, 0, sizeof(m));
                    m.id = cid;
                    m.index = static_cast<uint32_t>(i);
                    if (Xioctl(fd, VIDIOC_QUERYMENU, &m) != 0) continue;  // gaps are allowed
                    std::string label = c.type == ControlInfo::kMenu
                                            ? std::string(reinterpret_cast<const char*>(m.name),
                                                          strnlen(reinterpret_cast<const char*>(m.name), 32))
                                            : std::to_string(static_cast<long long>(m.value));
                    c.menu.push_back({i, label});
                }
                if (c.menu.empty()) continue;
            }
            out.push_back(std::move(c));
        }
        close(fd);
        return out;
    }

    bool SetControl(const std::string& id, uint32_t control, int32_t value) override {
        int fd = OpenDevice(id);
        if (fd < 0) return false;
        v4l2_control c;
        std::memset(&c, 0, sizeof(c));
        c.id = control;
        c.value = value;
        bool ok = Xioctl(fd, VIDIOC_S_CTRL, &c) == 0;
        close(fd);
        return ok;
    }

    std::unique_ptr<CameraStream> Open(const std::string& id, const StreamParams& p, FrameCallback cb,
                                       std::string* error) override {
        int fd = OpenDevice(id);
        if (fd < 0) {
            if (error) *error = "cannot open " + id;
            return nullptr;
        }
        if (!IsCapture(fd, nullptr)) {
            close(fd);
            if (error) *error = id + " is not a capture device";
            return nullptr;
        }
        v4l2_format fmt;
        std::memset(&fmt, 0, sizeof(fmt));
        fmt.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        fmt.fmt.pix.width = p.width;
        fmt.fmt.pix.height = p.height;
        fmt.fmt.pix.pixelformat = p.fourcc;
        fmt.fmt.pix.field = V4L2_FIELD_ANY;
        if (Xioctl(fd, VIDIOC_S_FMT, &fmt) < 0) {
            close(fd);
            if (error) *error = "VIDIOC_S_FMT failed";
            return nullptr;
        }
        // The driver may adjust the format; use what it settled on.
        StreamParams got{fmt.fmt.pix.pixelformat, fmt.fmt.pix.width, fmt.fmt.pix.height, p.interval};
        if (got.fourcc != kYUYV && got.fourcc != kNV12 && got.fourcc != kMJPG) {
            close(fd);
            if (error) *error = "unsupported pixel format";
            return nullptr;
        }
        if (p.interval > 0) {
            v4l2_streamparm parm;
            std::memset(&parm, 0, sizeof(parm));
            parm.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            parm.parm.capture.timeperframe.numerator = (uint32_t)p.interval;
            parm.parm.capture.timeperframe.denominator = 10000000;
            if (Xioctl(fd, VIDIOC_S_PARM, &parm) == 0 && parm.parm.capture.timeperframe.denominator)
                got.interval = (int64_t)parm.parm.capture.timeperframe.numerator * 10000000 /
                               parm.parm.capture.timeperframe.denominator;
        }
        auto s = std::make_unique<V4l2Stream>(fd, got, std::move(cb));
        s->m_stride =
            fmt.fmt.pix.bytesperline ? fmt.fmt.pix.bytesperline : (got.fourcc == kYUYV ? got.width * 2 : got.width);
        if (!s->Start(error)) return nullptr;  // destructor closes fd
        return s;
    }
};

}  // namespace

std::unique_ptr<CameraBackend> MakeV4l2Backend() { return std::make_unique<V4l2Backend>(); }

}  // namespace ombrilo::capture_v4l2
