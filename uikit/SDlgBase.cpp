#include "uikit/SDlgBase.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SFocus.h"
#include "uikit/ModalWndStack.h"
#include "uikit/ThemeName.h"

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <pugixml.hpp>

#include <algorithm>

namespace SOUI {

namespace {
QWidget* TopWidgetOf(HWND h) {
    SHostWnd* host = HostFromHandle(h);
    QWidget* w = host ? host->GetHostWidget() : nullptr;
    return w ? w->window() : nullptr;
}
bool HasFocus(HWND h) {
    QWidget* w = TopWidgetOf(h);
    return w && QApplication::activeWindow() == w;
}
}  // namespace

SDlgBase::SDlgBase(const SStringW& layout) : SDlgBase(layout, ombrilo::uikit::GetDlgThemeName()) {}

SDlgBase::SDlgBase(const SStringW& layout, const SStringW& themeName) : SHostDialog(layout), m_core(themeName) {}

SDlgBase::~SDlgBase() {
    // A dialog object that goes while its window is still up leaves the
    // stack first, so nobody can reach it there.
    CModalWndStack::Instance()->Remove(this);
    if (m_mask) m_mask->DestroyWindow();
    m_mask.reset();
    m_core.RemoveTooltip(*this);
}

BOOL SDlgBase::InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) {
    pugi::xml_document doc;
    m_core.PrepareLayout(xmlRoot, doc);
    return SHostDialog::InitFromXml(doc.first_child(), nWidth, nHeight);
}

int SDlgBase::DoModalOnTop() {
    auto* stack = CModalWndStack::Instance();
    HWND owner = stack->GetTopOwner();
    if (owner == GetDesktopWindow() && !stack->GetTopWnds().empty()) owner = stack->GetTopWnds().back();
    return DoModal(owner);
}

int SDlgBase::DoModal(HWND owner) {
    SetWindowLayer(kLayerPrompt);
    CModalWndStack::Instance()->Push(this);
    m_modalOwner = owner == GetDesktopWindow() ? 0 : owner;
    bool hadFocus = HasFocus(owner);
    bool masked =
        m_useMask && owner && owner != GetDesktopWindow() && ::SOUI::IsWindowVisible(owner) && ShowMask(owner);
    m_inModalLoop = true;
    int result = masked ? RunOverMask() : SHostDialog::DoModal(owner);
    m_inModalLoop = false;
    if (masked) DropMask(hadFocus);
    // A window destroyed without EndDialog must not stay on the stack.
    CModalWndStack* stack = CModalWndStack::Instance();
    stack->Remove(this);
    // A top window as owner: the modal run put it back as it found it, which
    // the stack had already locked; unlock it again once no dialog is left.
    if (stack->IsEmpty() && m_modalOwner)
        for (HWND h : stack->GetTopWnds())
            if (h == m_modalOwner) ::SOUI::EnableWindow(h, TRUE);
    // The owner gets the keyboard back only when it had it.
    stack->HandBack(hadFocus ? m_modalOwner : 0);
    return result;
}

void SDlgBase::EndDialog(int result) {
    if (m_mask) KillTimer(kMaskTimer);
    CModalWndStack::Instance()->Remove(this);
    SHostDialog::EndDialog(result);
}

int SDlgBase::CloseDialog() {
    EndDialog(100);
    return 100;
}

CRect SDlgBase::GetMaskRect(HWND owner, int& cornerX, int& cornerY) {
    SHostWnd* host = HostFromHandle(owner);
    bool layered = host && (host->GetExStyle() & WS_EX_LAYERED);
    DlgMaskInfo info;
    bool answered = false;
    ::SOUI::SendMessage(owner, WM_DLG_MASK_INFO, WPARAM(&answered), LPARAM(&info));
    CRect rc;
    ::SOUI::GetWindowRect(owner, &rc);
    if (info.hasMargins)
        rc.InflateRect(info.marginLeft, info.marginTop, info.marginRight, info.marginBottom);
    else if (!layered && !answered)
        rc.InflateRect(kMaskGrowth, kMaskGrowth, kMaskGrowth, kMaskGrowth);
    cornerX = info.cornerX;
    cornerY = info.cornerY;
    return rc;
}

bool SDlgBase::ShowMask(HWND owner) {
    int cx = -1, cy = -1;
    CRect rc = GetMaskRect(owner, cx, cy);
    auto mask = std::make_shared<SHostWnd>(L"LAYOUTGLOBAL:dlg_mask");
    auto* app = SApplication::getSingletonPtr();
    // Without a compositor a translucent top-level shows black: the mask is
    // then a child of the owner, laid over its content.
    bool composited = app && app->HasCompositor();
    DWORD style = composited ? WS_POPUP : WS_CHILD;
    if (!mask->Create(owner, style, WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, 0, 0, rc.Width(), rc.Height())) return false;
    m_mask = mask;
    m_maskOwner = owner;
    PlaceMask(rc);
    if (cx != -1 || cy != -1) {
        if (SWindow* bg = m_mask->FindChildByName(L"bg_mask")) {
            SStringW round;
            round.Format(L"%d,%d", cx, cy);
            bg->SetAttribute(SStringW(L"round"), round);
        }
    }
    m_mask->ShowWindow(SW_SHOWNOACTIVATE);
    m_mask->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ::SOUI::EnableWindow(owner, FALSE);
    m_mask->EnableWindow(FALSE);
    return true;
}

void SDlgBase::PlaceMask(const CRect& rc) {
    if (!m_mask) return;
    QWidget* w = m_mask->GetHostWidget();
    if (w && w->parentWidget()) {
        CRect owner;
        ::SOUI::GetWindowRect(m_maskOwner, &owner);
        m_mask->MoveWindow(rc.left - owner.left, rc.top - owner.top, rc.Width(), rc.Height());
    } else {
        m_mask->SetWindowPos(0, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SDlgBase::DropMask(bool ownerHadFocus) {
    if (m_mask) {
        m_mask->ShowWindow(SW_HIDE);
        m_mask->DestroyWindow();
        m_mask.reset();
    }
    HWND owner = m_maskOwner;
    m_maskOwner = 0;
    if (QWidget* w = TopWidgetOf(owner)) w->raise();
    ::SOUI::EnableWindow(owner, TRUE);
    if (ownerHadFocus) ::SOUI::SetForegroundWindow(owner);
}

int SDlgBase::RunOverMask() {
    // The kit's modal run with the mask as parent; the owner's state is the
    // mask's business here, not the loop's.
    m_ended = false;
    m_result = 0;
    if (!m_hWnd && !Create(m_mask->m_hWnd, 0, 0, 0, 0, 0, 0)) return -1;
    ::SOUI::SendMessage(m_hWnd, WM_INITDIALOG, 0, 0);
    int r = m_result;
    if (!m_ended && m_hWnd) {
        CenterOnWindow(m_mask->m_hWnd);
        ShowWindow(SW_SHOW);
        // A modal dialog is where the user works now: on top, with the keyboard.
        SetForegroundWindow();
        ActivateForInput(GetHostWidget());
        QEventLoop loop;
        m_loop = &loop;
        r = loop.exec();
        m_loop = nullptr;
    }
    DestroyWindow();
    return r;
}

void SDlgBase::CenterOnWindow(HWND other) {
    QWidget* w = GetHostWidget();
    CRect rc;
    if (!w || !::SOUI::GetWindowRect(other, &rc) || rc.IsRectEmpty()) return;
    CPoint c = rc.CenterPoint();
    QPoint pos(c.x - w->width() / 2, c.y - w->height() / 2);
    // A dialog wider than its owner still stays on the owner's screen.
    QScreen* s = QGuiApplication::screenAt(QPoint(c.x, c.y));
    if (!s) s = QGuiApplication::primaryScreen();
    if (s) {
        QRect area = s->availableGeometry();
        pos.setX(std::max(area.left(), std::min(pos.x(), area.right() + 1 - w->width())));
        pos.setY(std::max(area.top(), std::min(pos.y(), area.bottom() + 1 - w->height())));
    }
    w->move(pos);
}

void SDlgBase::OnMaskTimer() {
    int cx = -1, cy = -1;
    CRect rc = GetMaskRect(m_maskOwner, cx, cy);
    if (!(rc == m_mask->GetWindowRect())) PlaceMask(rc);
}

BOOL SDlgBase::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                    DWORD msgMapID) {
    switch (uMsg) {
        case WM_CREATE:
            m_core.InstallTooltip(*this);
            m_core.WatchDisplay(*this);
            return FALSE;
        case WM_DESTROY: m_core.RemoveTooltip(*this); return FALSE;
        case WM_INITDIALOG: SetTimer(kMaskTimer, 500); return FALSE;
        case WM_DISPLAYCHANGE:
            ombrilo::uikit::DlgBaseCore::ApplyDisplayChange(*this, m_minSize, lParam);
            lResult = 0;
            return TRUE;
        case WM_COPYDATA:
        case WM_COMMAND: return m_core.ForwardToListeners(uMsg, wParam, lParam, lResult);
        case WM_TIMER:
            if (wParam == kMaskTimer && m_mask) {
                OnMaskTimer();
                lResult = 0;
                return TRUE;
            }
            return m_core.ForwardToListeners(uMsg, wParam, lParam, lResult);
        default: break;
    }
    if (uMsg >= WM_USER) return m_core.ForwardToListeners(uMsg, wParam, lParam, lResult);
    return FALSE;
}

}  // namespace SOUI
