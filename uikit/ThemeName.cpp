#include "uikit/ThemeName.h"

namespace ombrilo::uikit {
namespace {
SOUI::SStringW& Theme() {
    static SOUI::SStringW name = L"default";
    return name;
}
SOUI::SStringW& DlgTheme() {
    static SOUI::SStringW name;
    return name;
}
}  // namespace

SOUI::SStringW GetThemeName() { return Theme(); }
SOUI::SStringW GetDlgThemeName() { return DlgTheme().empty() ? Theme() : DlgTheme(); }

void SetThemeNames(const SOUI::SStringW& theme, const SOUI::SStringW& dlgTheme) {
    Theme() = theme.empty() ? SOUI::SStringW(L"default") : theme;
    DlgTheme() = dlgTheme;
}

}  // namespace ombrilo::uikit
