#include "CameraBackend.h"

#include <cstdlib>
#include <cstring>
#include <limits>

namespace ombrilo::capture_v4l2 {

namespace {

int Preference(uint32_t fourcc) {
    switch (fourcc) {
        case kYUYV: return 0;
        case kNV12: return 1;
        case kMJPG: return 2;
        default: return 3;
    }
}

}  // namespace

CameraBackend& Backend() {
    static std::unique_ptr<CameraBackend> backend = [] {
        const char* sel = std::getenv("OMBRILO_CAMERA_BACKEND");
        if (sel && std::strcmp(sel, "testpattern") == 0) return MakeTestPatternBackend();
        return MakeV4l2Backend();
    }();
    return *backend;
}

bool ChooseParams(const std::vector<FormatInfo>& formats, uint32_t width, uint32_t height, int64_t interval,
                  StreamParams& out) {
    bool found = false;
    int64_t bestDiff = std::numeric_limits<int64_t>::max();
    int bestPref = std::numeric_limits<int>::max();
    for (const auto& f : formats) {
        if (Preference(f.fourcc) > 2) continue;
        for (const auto& s : f.sizes) {
            if (s.width != width || s.height != height) continue;
            for (int64_t iv : s.intervals) {
                // Fastest rate when none is asked for, else the nearest one.
                int64_t diff = interval > 0 ? std::llabs(iv - interval) : iv;
                int pref = Preference(f.fourcc);
                if (diff < bestDiff || (diff == bestDiff && pref < bestPref)) {
                    bestDiff = diff;
                    bestPref = pref;
                    out = {f.fourcc, width, height, iv};
                    found = true;
                }
            }
        }
    }
    return found;
}

bool Offers(const std::vector<FormatInfo>& formats, const StreamParams& p) {
    for (const auto& f : formats) {
        if (f.fourcc != p.fourcc) continue;
        for (const auto& s : f.sizes)
            if (s.width == p.width && s.height == p.height)
                for (int64_t iv : s.intervals)
                    if (iv == p.interval) return true;
    }
    return false;
}

bool ParseResolution(const std::string& text, uint32_t& width, uint32_t& height) {
    size_t x = text.find('x');
    if (x == 0 || x == std::string::npos || x + 1 >= text.size()) return false;
    uint64_t v[2] = {0, 0};
    std::string parts[2] = {text.substr(0, x), text.substr(x + 1)};
    for (int i = 0; i < 2; ++i) {
        if (parts[i].size() > 5) return false;
        for (char c : parts[i]) {
            if (c < '0' || c > '9') return false;
            v[i] = v[i] * 10 + (uint64_t)(c - '0');
        }
        if (v[i] == 0) return false;
    }
    width = (uint32_t)v[0];
    height = (uint32_t)v[1];
    return true;
}

}  // namespace ombrilo::capture_v4l2
