#pragma once
// Limits of the split and auto-stop fields of the recording-task options: what a
// typed number becomes before it is stored.
#include <cstdint>
#include <string>

namespace ombrilo::dialogs {

class RectaskFields {
public:
    static constexpr int64_t kMinuteMs = 60000;
    static constexpr int64_t kHourMs = 3600000;
    static constexpr int64_t kMegabyte = 1024 * 1024;
    static constexpr int64_t kMaxSplitMinutes = 720;
    static constexpr int64_t kMaxSizeMb = 3584;
    static constexpr int64_t kMaxStopMs = 12 * kHourMs;
    static constexpr int64_t kMinStopMs = 1000;

    // Leading decimal digits (an optional sign first); no digits give 0.
    static int64_t ParseNumber(const std::wstring& text);

    // Typed minutes -> stored split duration in ms (1 to 720 minutes).
    static int64_t SplitDurationMs(int64_t minutes);
    // Typed megabytes -> stored size in bytes (1 to 3584 MB).
    static int64_t SizeBytes(int64_t megabytes);

    // A typed hour, minute or second replaces that part of the stop time; the
    // result stays within 1 s and 12 h.
    static int64_t StopTimeWithHour(int64_t oldMs, int64_t hours);
    static int64_t StopTimeWithMinute(int64_t oldMs, int64_t minutes);
    static int64_t StopTimeWithSecond(int64_t oldMs, int64_t seconds);
    static int64_t ClampStopTime(int64_t ms);
};

}  // namespace ombrilo::dialogs
