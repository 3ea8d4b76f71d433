#include "common/StrConv.h"

#include <iconv.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string_view>

#include <QByteArray>

#include "common/Log.h"

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// Up to the first zero, as the zero-terminated conversions did.
std::string_view UntilZero(const std::string& s) { return std::string_view(s.c_str(), std::strlen(s.c_str())); }
std::wstring_view UntilZero(const std::wstring& s) { return std::wstring_view(s.c_str(), std::wcslen(s.c_str())); }

void Utf8Decode(std::string_view in, std::wstring& out) {
    out.clear();
    out.reserve(in.size());
    const auto* p = reinterpret_cast<const unsigned char*>(in.data());
    size_t n = in.size(), i = 0;
    while (i < n) {
        unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        int len;
        char32_t cp, min;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
            min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
            min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
            min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        int k = 1;
        for (; k < len && i + k < n && (p[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
        if (k < len || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            // Replace the broken prefix and go on after it.
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += len;
    }
}

void Utf8Encode(std::wstring_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (wchar_t wc : in) {
        auto cp = static_cast<char32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

bool IsUtf8Page(unsigned cp) { return cp == CP_ACP || cp == CP_OEMCP || cp == CP_UTF8; }

const char* IconvName(unsigned cp) {
    switch (cp) {
        case 936: return "GBK";
        case 54936: return "GB18030";
        case 950: return "BIG5";
        case 1252: return "CP1252";
        default: return nullptr;
    }
}

bool Iconv(const char* to, const char* from, const char* data, size_t len, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    std::string result;
    char buf[4096];
    char* in = const_cast<char*>(data);
    size_t inLeft = len;
    bool ok = true;
    while (ok) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        // A null input flushes any shift state once all input is consumed.
        size_t r = inLeft ? iconv(cd, &in, &inLeft, &o, &oLeft) : iconv(cd, nullptr, nullptr, &o, &oLeft);
        result.append(buf, o - buf);
        if (r == static_cast<size_t>(-1)) {
            if (errno != E2BIG) ok = false;  // invalid or truncated input
            continue;
        }
        if (inLeft == 0 && o == buf) break;
    }
    iconv_close(cd);
    out = std::move(result);
    return ok;
}

bool ReportConv(const wchar_t* name, bool ok, std::wstring* err) {
    if (!ok && err) *err = FormatString(L"Err:%ls,无法获取转换大小,%d", name, errno);
    return ok;
}

}  // namespace

bool DecodeCodePage(const std::string& in, unsigned codePage, std::wstring& out) {
    auto text = UntilZero(in);
    if (IsUtf8Page(codePage)) {
        Utf8Decode(text, out);
        return true;
    }
    const char* name = IconvName(codePage);
    if (!name) return false;
    std::string utf8;
    if (!Iconv("UTF-8", name, text.data(), text.size(), utf8)) return false;
    Utf8Decode(utf8, out);
    return true;
}

bool DecodeCodePageAll(const std::string& in, unsigned codePage, std::wstring& out) {
    if (IsUtf8Page(codePage)) {
        Utf8Decode(in, out);
        return true;
    }
    const char* name = IconvName(codePage);
    out.clear();
    if (!name) return false;
    std::string utf8;
    bool ok = Iconv("UTF-8", name, in.data(), in.size(), utf8);
    Utf8Decode(utf8, out);
    return ok;
}

std::string WideToUtf16Le(const std::wstring& in) {
    std::string out;
    out.reserve(in.size() * 2);
    auto put = [&out](unsigned u) {
        out.push_back(static_cast<char>(u & 0xFF));
        out.push_back(static_cast<char>(u >> 8));
    };
    for (wchar_t wc : in) {
        auto cp = static_cast<uint32_t>(wc);
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
        if (cp >= 0x10000) {
            cp -= 0x10000;
            put(0xD800 | (cp >> 10));
            put(0xDC00 | (cp & 0x3FF));
        } else {
            put(cp);
        }
    }
    return out;
}

std::wstring Utf16LeToWide(const char* data, size_t bytes) {
    std::wstring out;
    auto p = reinterpret_cast<const unsigned char*>(data);
    size_t n = bytes / 2;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        unsigned u = p[2 * i] | (p[2 * i + 1] << 8);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < n) {
            unsigned v = p[2 * i + 2] | (p[2 * i + 3] << 8);
            if (v >= 0xDC00 && v <= 0xDFFF) {
                out.push_back(static_cast<wchar_t>(0x10000 + ((u - 0xD800) << 10) + (v - 0xDC00)));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) u = kReplacement;
        out.push_back(static_cast<wchar_t>(u));
    }
    return out;
}

bool EncodeCodePage(const std::wstring& in, unsigned codePage, std::string& out) {
    auto text = UntilZero(in);
    std::string utf8;
    Utf8Encode(text, utf8);
    if (IsUtf8Page(codePage)) {
        out = std::move(utf8);
        return true;
    }
    const char* name = IconvName(codePage);
    if (!name) return false;
    return Iconv(name, "UTF-8", utf8.data(), utf8.size(), out);
}

bool Unicode2Utf8(const std::wstring& in, std::string& out, std::wstring* err) {
    return ReportConv(L"Unicode2Utf8", EncodeCodePage(in, CP_UTF8, out), err);
}
bool Utf82Unicode(const std::string& in, std::wstring& out, std::wstring* err) {
    return ReportConv(L"Utf82Unicode", DecodeCodePage(in, CP_UTF8, out), err);
}
bool Acsi2WideByte(const std::string& in, std::wstring& out, std::wstring* err) {
    return ReportConv(L"Acsi2WideByte", DecodeCodePage(in, CP_ACP, out), err);
}
bool WideByte2Acsi(const std::wstring& in, std::string& out, std::wstring* err) {
    return ReportConv(L"WideByte2Acsi", EncodeCodePage(in, CP_OEMCP, out), err);
}
bool Acsi2Utf8(const std::string& in, std::string& out, std::wstring* err) {
    std::wstring wide;
    return Acsi2WideByte(in, wide, err) && Unicode2Utf8(wide, out, err);
}
bool Utf82Acsi(const std::string& in, std::string& out, std::wstring* err) {
    std::wstring wide;
    return Utf82Unicode(in, wide, err) && WideByte2Acsi(wide, out, err);
}

std::string Unicode2Utf8Str(const std::wstring& in) {
    std::string o;
    Unicode2Utf8(in, o);
    return o;
}
std::wstring Utf82UnicodeStr(const std::string& in) {
    std::wstring o;
    Utf82Unicode(in, o);
    return o;
}
std::wstring Acsi2WideByteStr(const std::string& in) {
    std::wstring o;
    Acsi2WideByte(in, o);
    return o;
}
std::string WideByte2AcsiStr(const std::wstring& in) {
    std::string o;
    WideByte2Acsi(in, o);
    return o;
}
std::string Acsi2Utf8Str(const std::string& in) {
    std::string o;
    Acsi2Utf8(in, o);
    return o;
}
std::string Utf82AcsiStr(const std::string& in) {
    std::string o;
    Utf82Acsi(in, o);
    return o;
}

std::string SStrToUtf8(const std::wstring& in) {
    std::string o;
    EncodeCodePage(in, CP_UTF8, o);
    return o;
}
std::string SStrToOemCp(const std::wstring& in) {
    std::string o;
    EncodeCodePage(in, CP_OEMCP, o);
    return o;
}
std::wstring SStrFromUtf8(const std::string& in) {
    std::wstring o;
    DecodeCodePage(in, CP_UTF8, o);
    return o;
}
void WStrToUtf8(std::string& out, const std::wstring& in) { out = SStrToUtf8(in); }
void WStrFromUtf8(std::wstring& out, const std::string& in) { out = SStrFromUtf8(in); }

void ExceptionText(std::wstring& out, const std::exception& e) {
    std::wstring w;
    Acsi2WideByte(e.what() ? e.what() : "", w);
    out = w;
}
void ExceptionTextUtf8(std::wstring& out, const std::exception& e) { out = StrU82W(e.what() ? e.what() : ""); }

std::wstring FormatStringV(const wchar_t* format, ...) {
    if (!format) return {};
    // glibc's vswprintf cannot report the needed size: grow until it fits.
    // A text that never fits (an encoding error in a narrow %s) ends empty.
    constexpr size_t kLimit = size_t(1) << 24;
    std::vector<wchar_t> buf(260);
    while (true) {
        va_list ap;
        va_start(ap, format);
        errno = 0;
        int n = std::vswprintf(buf.data(), buf.size(), format, ap);
        int err = errno;
        va_end(ap);
        if (n >= 0 && static_cast<size_t>(n) < buf.size()) return std::wstring(buf.data(), n);
        // A bad format or text never fits, however large the buffer.
        if (err == EILSEQ || err == EINVAL || buf.size() >= kLimit) return {};
        buf.assign(buf.size() * 4, L'\0');
    }
}

namespace {
std::mutex g_boxMutex;
MessageBoxHandler g_boxHandler = nullptr;
}  // namespace

void SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard<std::mutex> lock(g_boxMutex);
    g_boxHandler = handler;
}

void ShowMessageBoxText(void* owner, const std::wstring& text, const std::wstring& caption, unsigned type) {
    MessageBoxHandler h;
    {
        std::lock_guard<std::mutex> lock(g_boxMutex);
        h = g_boxHandler;
    }
    if (h) {
        h(owner, text, caption, type);
        return;
    }
    ombrilo::LogLine(ombrilo::LogLevel::Warning, "message", "[" + StrW2U8(caption) + "] " + StrW2U8(text));
}

bool IsPlainOrBrokenUtf8(const std::string& text) {
    int expected = 0;
    bool plain = true;
    for (unsigned char c : text) {
        if (c >= 0x80) plain = false;
        if (expected > 0) {
            if ((c & 0xC0) != 0x80) return true;
            --expected;
            continue;
        }
        if (c < 0x80) continue;
        if (c >= 0xFC && c <= 0xFD)
            expected = 5;
        else if (c >= 0xF8)
            expected = 4;
        else if (c >= 0xF0)
            expected = 3;
        else if (c >= 0xE0)
            expected = 2;
        else if (c >= 0xC0)
            expected = 1;
        else
            return true;  // a continuation byte where a lead byte belongs
    }
    return expected > 0 || plain;
}

// ---- URLs -------------------------------------------------------------------

namespace {
bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexVal(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}
bool IsAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
}  // namespace

std::string UrlEncode(const std::string& text, int mode) {
    // Letters, digits and ". _ - *" stay; mode 1 also keeps "/ : ? & =" and
    // escapes already in the text. Qt's unreserved set differs in '~' and '*'.
    const QByteArray keep = mode == 1 ? "*/:?&=" : "*";
    std::string out;
    size_t from = 0;
    auto flush = [&](size_t to) {
        QByteArray run = QByteArray::fromRawData(text.data() + from, static_cast<qsizetype>(to - from));
        out += run.toPercentEncoding(keep, "~").toStdString();
    };
    for (size_t i = 0; mode == 1 && i + 2 < text.size(); ++i) {
        if (text[i] == '%' && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            flush(i);
            out.append(text, i, 3);
            from = i + 3;
            i += 2;
        }
    }
    flush(text.size());
    return out;
}

std::string UrlDecode(const std::string& text) {
    static const std::string kKeep = "!$&'()*,-./:;=?@_";
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
            continue;
        }
        if (c == '%' && i + 2 < text.size() && IsHex(text[i + 1]) && IsHex(text[i + 2])) {
            auto v = static_cast<unsigned char>(HexVal(text[i + 1]) * 16 + HexVal(text[i + 2]));
            if (IsAlnum(v) || (v && kKeep.find(static_cast<char>(v)) != std::string::npos)) {
                out.append(text, i, 3);
            } else if (v == '+') {
                out.push_back(' ');
            } else {
                out.push_back(static_cast<char>(v));
            }
            i += 2;
            continue;
        }
        out.push_back(c);
    }
    return out;
}

// Well-formed UTF-8 with at least one byte of 0x80 or above.
bool IsValidUtf8(const std::string& text) { return !IsPlainOrBrokenUtf8(text); }

std::string UrlDecodeToUtf8(const std::string& text) {
    std::string decoded = UrlDecode(text);
    if (!IsValidUtf8(decoded)) decoded = Acsi2Utf8Str(decoded);
    return decoded;
}

std::string UrlReencode(const std::string& text, int mode) { return UrlEncode(UrlDecodeToUtf8(text), mode); }

std::string BuildQueryString(const std::map<std::string, std::string>& params, bool encode) {
    std::string out;
    for (const auto& [k, v] : params) {
        std::string pair = encode ? UrlEncode(k, 0) + "=" + UrlEncode(v, 0) : k + "=" + v;
        if (!out.empty()) out += "&";
        out += pair;
    }
    return out;
}

std::string BuildUrlWithQuery(const std::string& base, const std::map<std::string, std::string>& params, bool encode) {
    return base + "?" + BuildQueryString(params, encode);
}
