#include "dialogs/WindowLookTarget.h"

#include "platform/soui/SWindow.h"

namespace ombrilo::dialogs {

void WindowLookTarget::SetBkgndColor(uint32_t color) {
    if (m_window) m_window->GetStyle().colorBkgnd = color;
}
void WindowLookTarget::SetTextColor(uint32_t color) {
    if (m_window) m_window->GetStyle().colorText = color;
}
void WindowLookTarget::SetFontAttribute(const std::wstring& font) {
    if (m_window) m_window->SetAttribute(L"font", font.c_str());
}
void WindowLookTarget::RequestRelayout() {
    if (!m_window) return;
    m_window->RequestRelayout();
    m_window->Invalidate();
}

}  // namespace ombrilo::dialogs
