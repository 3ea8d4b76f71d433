#pragma once
// Parsers for the attribute values of layouts and definitions.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <optional>
#include <vector>

class QColor;
class QFont;

namespace SOUI {

// "#RRGGBB", "#RRGGBBAA" (alpha last), "rgb(r,g,b)", "rgba(r,g,b,a)" with
// alpha 0-255, "@color/name" (named colour table). Empty or malformed: none.
std::optional<COLORREF> ParseColor(const SStringW& v);
QColor KitColorToQColor(COLORREF c);
COLORREF QColorToKit(const QColor& c);

// Booleans are false only for "0" and "false" (any case).
bool ParseBool(const SStringW& v);
// Decimal, or hexadecimal with "0x". Malformed gives def.
int ParseInt(const SStringW& v, int def = 0);

// A length with an optional unit px/dp/sp; the kit scale is fixed at 100.
struct LayoutSize {
    float value = 0;
    enum Unit { px, dp, sp } unit = px;
    int ToPixels(int scale = 100) const {
        return unit == px ? int(value) : int(value * float(scale) / 100.f + (value >= 0 ? 0.5f : -0.5f));
    }
};
std::optional<LayoutSize> ParseLayoutSize(const SStringW& v);

// Comma-separated integers ("l,t,r,b", "w,h"); one value fills all four.
std::vector<int> ParseIntList(const SStringW& v);
CRect ParseRect4(const SStringW& v);

std::vector<SStringW> SplitList(const SStringW& v, wchar_t sep);

// Kit font string "face:..,size:N,bold:1,italic:1,underline:1,strike:1",
// applied over a base font.
void ApplyFontString(QFont& font, const SStringW& v);

bool EqualNoCase(const wchar_t* a, const wchar_t* b);

}  // namespace SOUI
