#pragma once
// Applies the keystroke overlay's look (background, text colour, font) to
// one element of a window.
#include "common/FileKeyboard.h"

namespace SOUI {
class SWindow;
}

namespace ombrilo::dialogs {

class WindowLookTarget : public IKeyboardLookTarget {
public:
    explicit WindowLookTarget(SOUI::SWindow* window) : m_window(window) {}
    void SetBkgndColor(uint32_t color) override;
    void SetTextColor(uint32_t color) override;
    void SetFontAttribute(const std::wstring& font) override;
    void RequestRelayout() override;

private:
    SOUI::SWindow* m_window;
};

}  // namespace ombrilo::dialogs
