#include "platform/modules/basic/TimeFormat.h"

#include <cctype>
#include <cstdio>
#include <vector>

namespace ombrilo::capture_basic {

namespace {
// Widths beyond two digits only serve to blow up the text.
bool SkipNumber(std::string_view f, size_t& i) {
    size_t start = i;
    while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
    return i - start <= 2;
}
}  // namespace

bool IsSafeTimeFormat(std::string_view f) {
    int conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') continue;
        if (++i >= f.size()) return false;
        if (f[i] == '%') continue;
        while (i < f.size() && (f[i] == '-' || f[i] == '+' || f[i] == ' ' || f[i] == '0' || f[i] == '#')) ++i;
        if (!SkipNumber(f, i)) return false;
        if (i < f.size() && f[i] == '.') {
            ++i;
            if (!SkipNumber(f, i)) return false;
        }
        if (i >= f.size()) return false;
        switch (f[i]) {
            case 'd':
            case 'i':
            case 'u':
            case 'o':
            case 'x':
            case 'X': break;
            default:  // %s, %n, %*d, %1$d, length modifiers ...
                return false;
        }
        if (++conversions > 6) return false;
    }
    return true;
}

std::string FormatTimeText(const std::string& format, const std::tm& t) {
    if (!IsSafeTimeFormat(format)) return format;
    const int args[6] = {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(nullptr, 0, format.c_str(), args[0], args[1], args[2], args[3], args[4], args[5]);
    if (n < 0) return format;
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), format.c_str(), args[0], args[1], args[2], args[3], args[4], args[5]);
#pragma GCC diagnostic pop
    return std::string(buf.data(), static_cast<size_t>(n));
}

}  // namespace ombrilo::capture_basic
