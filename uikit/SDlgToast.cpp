#include "uikit/SDlgToast.h"

#include "uikit/ModalWndStack.h"
#include "uikit/ThemeName.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

using namespace SOUI;

namespace {
SDlgToast*& TheToast() {
    static SDlgToast* toast = nullptr;
    return toast;
}
// The widest a line may be: the screen less the panel's frame.
int MaxLineWidth() {
    QScreen* screen = QGuiApplication::primaryScreen();
    int width = screen ? screen->availableGeometry().width() : 1024;
    return std::max(200, width - 160);
}

SStringW FitLine(SWindow* e, const SStringW& text, int maxWidth) {
    QFontMetrics metrics(e->GetFont());
    QString q = ToQString(text);
    if (metrics.horizontalAdvance(q) <= maxWidth) return text;
    return ToWString(metrics.elidedText(q, Qt::ElideMiddle, maxWidth));
}
}  // namespace

// The toast follows the UI theme.
SDlgToast::SDlgToast() : SDlgToastBase(L"LAYOUTGLOBAL:dlg_toast", ombrilo::uikit::GetThemeName()) {}

SDlgToast* SDlgToast::Instance() {
    if (!TheToast()) TheToast() = new SDlgToast();
    return TheToast();
}

void SDlgToast::DestroyInstance() {
    if (!TheToast()) return;
    TheToast()->DestroyWindow();
    delete TheToast();
    TheToast() = nullptr;
}

void SDlgToast::AddLine(const SStringW& text, bool clearFirst) {
    if (clearFirst) m_lines.clear();
    if (!text.empty()) m_lines.push_back(text);
}

void SDlgToast::Show(const SStringW& text, const SStringW& imageSkin) {
    AddLine(text, true);
    SetSkin(imageSkin);
    m_duration = kDefaultDuration;
    Popup();
}

void SDlgToast::ShowLines(const std::vector<SStringW>& lines, float durationMs) {
    m_lines.clear();
    for (const SStringW& line : lines) AddLine(line, false);
    SetSkin(SStringW());
    m_duration = durationMs;
    Popup();
}

std::vector<SStringW> SDlgToast::GetShownLines() const {
    std::vector<SStringW> shown;
    for (SWindow* e : m_lineElements) shown.push_back(e->GetWindowText());
    return shown;
}

void SDlgToast::UpdateContent() {
    if (m_imgTip) m_imgTip->SetAttribute(SStringW(L"skin"), m_imageSkin);
    for (SWindow* e : m_lineElements)
        if (m_wndTip) m_wndTip->DestroyChild(e);
    m_lineElements.clear();
    if (m_wndTip)
        for (const auto& line : m_lines) {
            if (!m_wndTip->CreateChildren(SStringW(L"<text class=\"toastcls_txt\"/>"))) continue;
            SWindow* e = m_wndTip->GetWindow(GSW_LASTCHILD);
            if (!e) continue;
            e->SetWindowText(FitLine(e, e->tr(line), MaxLineWidth()));
            m_lineElements.push_back(e);
        }
    UpdateLayout();
    CRect owner;
    QWidget* w = GetHostWidget();
    if (w && ::SOUI::GetWindowRect(CModalWndStack::Instance()->GetTopOwner(), &owner)) {
        CPoint c = owner.CenterPoint();
        int x = c.x - w->width() / 2, y = c.y - w->height() / 2;
        // Whole on the screen, whatever the owner's place.
        QScreen* screen = QGuiApplication::screenAt(QPoint(c.x, c.y));
        if (!screen) screen = QGuiApplication::primaryScreen();
        if (screen) {
            QRect area = screen->availableGeometry();
            x = std::max(area.left(), std::min(x, area.right() + 1 - w->width()));
            y = std::max(area.top(), std::min(y, area.bottom() + 1 - w->height()));
        }
        w->move(x, y);
    }
}

BOOL SDlgToast::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                     DWORD msgMapID) {
    if (uMsg == WM_INITDIALOG) {
        m_wndTip = FindChildByName(L"wnd_tip");
        m_imgTip = FindChildByName(L"img_tip");
        UpdateContent();
        m_initialised = true;
    }
    return SDlgToastBase::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}
