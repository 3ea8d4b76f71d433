#include "platform/soui/SString.h"

#include <QString>

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace SOUI {
namespace {
int VFormat(std::wstring& out, const wchar_t* fmt, va_list ap) {
    std::vector<wchar_t> buf(256);
    for (;;) {
        va_list cp;
        va_copy(cp, ap);
        int n = vswprintf(buf.data(), buf.size(), fmt, cp);
        va_end(cp);
        if (n >= 0 && size_t(n) < buf.size()) {
            out.assign(buf.data(), size_t(n));
            return n;
        }
        // glibc gives -1 both for "too small" and for encoding errors: grow to a limit.
        if (buf.size() > (1u << 20)) {
            out.clear();
            return -1;
        }
        buf.resize(buf.size() * 4);
    }
}
int VFormat(std::string& out, const char* fmt, va_list ap) {
    va_list cp;
    va_copy(cp, ap);
    int n = vsnprintf(nullptr, 0, fmt, cp);
    va_end(cp);
    if (n < 0) {
        out.clear();
        return n;
    }
    std::vector<char> buf(size_t(n) + 1);
    vsnprintf(buf.data(), buf.size(), fmt, ap);
    out.assign(buf.data(), size_t(n));
    return n;
}
}  // namespace

template <class Ch>
SStringT<Ch>& SStringT<Ch>::Format(const Ch* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Base out;
    VFormat(out, fmt, ap);
    va_end(ap);
    this->assign(out);
    return *this;
}

template <class Ch>
SStringT<Ch> SStringT<Ch>::Fmt(const Ch* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    Base out;
    VFormat(out, fmt, ap);
    va_end(ap);
    return SStringT(out);
}

template class SStringT<wchar_t>;
template class SStringT<char>;

QString ToQString(const std::wstring& s) { return QString::fromStdWString(s); }
QString ToQString(const std::string& utf8) { return QString::fromStdString(utf8); }
SStringW ToWString(const QString& s) { return SStringW(s.toStdWString()); }
SStringA ToUtf8(const QString& s) { return SStringA(s.toStdString()); }
SStringA W2Utf8(const std::wstring& s) { return ToUtf8(ToQString(s)); }
SStringW Utf82W(const std::string& s) { return ToWString(ToQString(s)); }

}  // namespace SOUI
