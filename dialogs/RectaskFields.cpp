#include "dialogs/RectaskFields.h"

#include <algorithm>
#include <cwctype>
#include <limits>

namespace ombrilo::dialogs {

int64_t RectaskFields::ParseNumber(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    int64_t value = 0;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        int digit = text[i] - L'0';
        // Saturate instead of overflowing: any huge number ends at the upper limit anyway.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

static int64_t LimitPositive(int64_t value, int64_t max) {
    value = std::min(value, max);
    return value <= 0 ? 1 : value;
}

int64_t RectaskFields::SplitDurationMs(int64_t minutes) { return LimitPositive(minutes, kMaxSplitMinutes) * kMinuteMs; }

int64_t RectaskFields::SizeBytes(int64_t megabytes) { return LimitPositive(megabytes, kMaxSizeMb) * kMegabyte; }

int64_t RectaskFields::ClampStopTime(int64_t ms) { return std::clamp(ms, kMinStopMs, kMaxStopMs); }

int64_t RectaskFields::StopTimeWithHour(int64_t oldMs, int64_t hours) {
    hours = std::clamp<int64_t>(hours, 0, 12);
    return ClampStopTime(hours * kHourMs + oldMs % kHourMs);
}

int64_t RectaskFields::StopTimeWithMinute(int64_t oldMs, int64_t minutes) {
    minutes = std::clamp<int64_t>(minutes, 0, 59);
    return ClampStopTime(oldMs / kHourMs * kHourMs + minutes * kMinuteMs + oldMs % kMinuteMs);
}

int64_t RectaskFields::StopTimeWithSecond(int64_t oldMs, int64_t seconds) {
    seconds = std::clamp<int64_t>(seconds, 0, 59);
    return ClampStopTime(oldMs - oldMs % kMinuteMs + seconds * 1000);
}

}  // namespace ombrilo::dialogs
