#include "uikit/STooltipCmn.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace SOUI {

namespace {
enum : uintptr_t { kTimerDelay = 1, kTimerShow = 2 };
}

STooltipCmn::STooltipCmn() : SDlgBaseWnd(L"LAYOUTGLOBAL:dlg_tooltip") { SetOwnTooltip(false); }

bool STooltipCmn::CreateTipWindow() {
    if (!Create(0, WS_POPUP | WS_CLIPCHILDREN, WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, 0, 0, 0, 0))
        return false;
    // Kept out of the window manager's hands: placed exactly, never focused.
    if (QWidget* w = GetHostWidget())
        w->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    return true;
}

void STooltipCmn::OnFinalMessage(HWND) { delete this; }

BOOL STooltipCmn::FilterMessage(MSG* msg) {
    if (m_hWnd) RelayMouseMessage(msg);
    return FALSE;
}

void STooltipCmn::SetTip(const TIPID& id, const CRect& rc, const SStringW& text, int) {
    m_tipId = id;
    m_toolRect = rc;
    m_text = text;
    if (IsWindowVisible()) ShowTip(true);
}

void STooltipCmn::ClearTip() {
    m_tipId = TIPID();
    ShowTip(false);
}

void STooltipCmn::Hide() {
    ShowTip(false);
    KillTimer(kTimerShow);
}

void STooltipCmn::RelayMouseMessage(const MSG* msg) {
    if (!msg || !m_hWnd) return;
    switch (msg->message) {
        case WM_MOUSEMOVE: {
            POINT pt{GET_X_LPARAM(msg->lParam), GET_Y_LPARAM(msg->lParam)};
            bool rectSet = !(m_toolRect == CRect()) && m_toolRect.Height() != 0;
            if (rectSet && !m_toolRect.PtInRect(pt)) {
                Hide();
                return;
            }
            if (IsWindowVisible() || m_text.empty()) return;
            SetTimer(kTimerDelay, UINT(m_showDelay));
            if (SHostWnd* src = HostFromHandle(msg->hwnd)) src->ClientToScreen(&pt);
            m_anchor = CPoint(pt.x, pt.y + kOffsetY);
            SetWindowPos(0, m_anchor.x, m_anchor.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            return;
        }
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: Hide(); return;
        default: return;
    }
}

void STooltipCmn::OnTimer(uintptr_t id) {
    if (id == kTimerDelay) {
        KillTimer(kTimerDelay);
        ShowTip(true);
        SetTimer(kTimerShow, UINT(m_displayTime));
    } else if (id == kTimerShow) {
        Hide();
    }
}

void STooltipCmn::ShowTip(bool show) {
    if (!m_hWnd) return;
    if (!show) {
        ShowWindow(SW_HIDE);
        m_toolRect = CRect();
        m_text.clear();
        return;
    }
    if (m_text.empty()) return;
    if (m_txtTip) {
        m_txtTip->SetWindowText(m_text);
        // As wide as the text on one line, wrapped beyond the widest a tip may be.
        const CRect pad = m_txtTip->GetStyle().padding;
        int w = std::min(kMaxWidth, m_txtTip->MeasureText(m_text).cx + pad.left + pad.right);
        SStringW width;
        width.Format(L"%d", w);
        m_txtTip->SetAttribute(SStringW(L"width"), width);
        UpdateLayout();
    }
    CRect rc = GetWindowRect();
    rc.MoveToXY(m_anchor.x, m_anchor.y);
    QScreen* screen = QGuiApplication::screenAt(QPoint(rc.left, rc.top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        QRect mon = screen->geometry();
        int monRight = mon.x() + mon.width(), monBottom = mon.y() + mon.height();
        if (rc.right > monRight) rc.OffsetRect(monRight - rc.right, 0);
        if (rc.bottom > monBottom) rc.OffsetRect(0, monBottom - rc.bottom);
    }
    SetWindowPos(HWND_TOPMOST, rc.left, rc.top, rc.Width(), rc.Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW | SWP_NOOWNERZORDER);
    // The window was made (hidden) with its host, before the host was
    // mapped: mapped again where it was left in the stacking order, it would
    // show under the host. Outside the window manager nobody raises it but us.
    if (QWidget* w = GetHostWidget()) w->raise();
}

BOOL STooltipCmn::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD msgMapID) {
    switch (uMsg) {
        case WM_TIMER:
            OnTimer(wParam);
            lResult = 0;
            return TRUE;
        case WM_INITDIALOG: m_txtTip = FindChildByName(L"txt_tip"); break;
        case WM_CREATE: SetWindowText(L"template_stooltipcmn"); break;
        default: break;
    }
    return SDlgBaseWnd::ProcessWindowMessage(hWnd, uMsg, wParam, lParam, lResult, msgMapID);
}

}  // namespace SOUI
