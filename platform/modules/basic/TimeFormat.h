#pragma once
// The text source's time display. Its format comes from a data file the user
// can edit, so it is checked before it reaches printf: only integer
// conversions (flags, width and precision allowed), at most six, and "%%".
// The arguments are year, month, day, hour, minute, second, in that order.
#include <ctime>
#include <string>
#include <string_view>

namespace ombrilo::capture_basic {

bool IsSafeTimeFormat(std::string_view format);

// The formatted time, or the format itself as plain text when it is not safe.
std::string FormatTimeText(const std::string& format, const std::tm& local);

}  // namespace ombrilo::capture_basic
