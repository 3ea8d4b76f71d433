#include "platform/soui/SAttr.h"

#include "platform/soui/SApp.h"

#include "platform/fonts/FontFamily.h"

#include <QColor>
#include <QFont>

#include <cwctype>

namespace SOUI {
namespace {
bool ParseIntStrict(const std::wstring& s0, long long& out) {
    std::wstring s = SStringW(s0).Trim();
    if (s.empty()) return false;
    bool neg = false;
    size_t i = 0;
    if (s[0] == L'-' || s[0] == L'+') neg = s[0] == L'-', i = 1;
    int base = 10;
    if (s.size() > i + 1 && s[i] == L'0' && (s[i + 1] == L'x' || s[i + 1] == L'X')) base = 16, i += 2;
    if (i >= s.size()) return false;
    long long v = 0;
    for (; i < s.size(); ++i) {
        wchar_t c = s[i];
        int d;
        if (c >= L'0' && c <= L'9')
            d = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            d = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            d = c - L'A' + 10;
        else
            return false;
        v = v * base + d;
        if (v > 0xFFFFFFFFLL) return false;
    }
    out = neg ? -v : v;
    return true;
}
int HexNibble(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
}
}  // namespace

bool EqualNoCase(const wchar_t* a, const wchar_t* b) {
    if (!a || !b) return a == b;
    for (; *a && *b; ++a, ++b)
        if (std::towlower(*a) != std::towlower(*b)) return false;
    return *a == *b;
}

std::vector<SStringW> SplitList(const SStringW& v, wchar_t sep) {
    std::vector<SStringW> out;
    size_t start = 0;
    for (;;) {
        size_t p = v.find(sep, start);
        out.push_back(SStringW(v.substr(start, p == std::wstring::npos ? std::wstring::npos : p - start)).Trim());
        if (p == std::wstring::npos) break;
        start = p + 1;
    }
    return out;
}

std::optional<COLORREF> ParseColor(const SStringW& v0) {
    SStringW v = v0;
    v.Trim();
    if (v.empty()) return std::nullopt;
    if (v.rfind(L"@color/", 0) == 0) {
        auto* app = SApplication::getSingletonPtr();
        if (!app) return std::nullopt;
        return app->GetNamedColor(v.Mid(7));
    }
    if (v[0] == L'#') {
        SStringW hex = v.Mid(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        int b[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < hex.size() / 2; ++i) {
            int hi = HexNibble(hex[i * 2]), lo = HexNibble(hex[i * 2 + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            b[i] = hi * 16 + lo;
        }
        return RGBA(BYTE(b[0]), BYTE(b[1]), BYTE(b[2]), BYTE(b[3]));
    }
    SStringW low = v;
    low.MakeLower();
    bool hasAlpha = low.rfind(L"rgba(", 0) == 0;
    if (!hasAlpha && low.rfind(L"rgb(", 0) != 0) return std::nullopt;
    if (low.back() != L')') return std::nullopt;
    size_t open = low.find(L'(');
    auto parts = SplitList(low.Mid(int(open) + 1, int(low.size() - open - 2)), L',');
    if (parts.size() != (hasAlpha ? 4u : 3u)) return std::nullopt;
    int c[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < parts.size(); ++i) {
        long long x;
        if (!ParseIntStrict(parts[i], x) || x < 0 || x > 255) return std::nullopt;
        c[i] = int(x);
    }
    return RGBA(BYTE(c[0]), BYTE(c[1]), BYTE(c[2]), BYTE(c[3]));
}

QColor KitColorToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c), GetAValue(c)); }
COLORREF QColorToKit(const QColor& c) { return RGBA(BYTE(c.red()), BYTE(c.green()), BYTE(c.blue()), BYTE(c.alpha())); }

bool ParseBool(const SStringW& v) {
    SStringW s = v;
    s.Trim().MakeLower();
    return !(s == L"0" || s == L"false");
}

int ParseInt(const SStringW& v, int def) {
    long long x;
    return ParseIntStrict(v, x) ? int(x) : def;
}

std::optional<LayoutSize> ParseLayoutSize(const SStringW& v0) {
    SStringW v = v0;
    v.Trim().MakeLower();
    if (v.empty()) return std::nullopt;
    LayoutSize ls;
    if (v.size() > 2) {
        SStringW unit = v.Right(2);
        if (unit == L"px" || unit == L"dp" || unit == L"sp") {
            ls.unit = unit == L"px" ? LayoutSize::px : unit == L"dp" ? LayoutSize::dp : LayoutSize::sp;
            v = v.Left(v.GetLength() - 2);
        }
    }
    try {
        size_t used = 0;
        ls.value = std::stof(std::wstring(v), &used);
        if (used != v.size()) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return ls;
}

std::vector<int> ParseIntList(const SStringW& v) {
    std::vector<int> out;
    if (SStringW(v).Trim().empty()) return out;
    for (auto& p : SplitList(v, L',')) {
        auto ls = ParseLayoutSize(p);
        out.push_back(ls ? ls->ToPixels() : 0);
    }
    return out;
}

CRect ParseRect4(const SStringW& v) {
    auto n = ParseIntList(v);
    if (n.size() == 1) return CRect(n[0], n[0], n[0], n[0]);
    if (n.size() == 2) return CRect(n[0], n[1], n[0], n[1]);
    if (n.size() >= 4) return CRect(n[0], n[1], n[2], n[3]);
    return CRect();
}

void ApplyFontString(QFont& font, const SStringW& v) {
    for (auto& item : SplitList(v, L',')) {
        int colon = item.Find(L':');
        if (colon < 0) continue;
        SStringW key = item.Left(colon), val = item.Mid(colon + 1);
        key.Trim().MakeLower();
        val.Trim();
        if (key == L"face") {
            // The language's face, then the family installed for that name.
            auto* app = SApplication::getSingletonPtr();
            const SStringW face = app ? app->ResolveFontFace(val) : val;
            font.setFamily(QString::fromStdString(ombrilo::fonts::InstalledFamily(ToQString(face).toStdString())));
        } else if (key == L"size") {
            int px = ParseInt(val, 0);
            if (px > 0) font.setPixelSize(px);
        } else if (key == L"bold") {
            font.setBold(ParseBool(val));
        } else if (key == L"italic") {
            font.setItalic(ParseBool(val));
        } else if (key == L"underline") {
            font.setUnderline(ParseBool(val));
        } else if (key == L"strike") {
            font.setStrikeOut(ParseBool(val));
        }
    }
}

}  // namespace SOUI
