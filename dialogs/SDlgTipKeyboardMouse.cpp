#include "dialogs/SDlgTipKeyboardMouse.h"

#include "core/TextTr.h"
#include "dialogs/KeyMouseHook.h"
#include "dialogs/WindowLookTarget.h"

#include <QGuiApplication>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QWidget>

#include "platform/soui/SApp.h"
#include "platform/soui/SWindowShape.h"

using namespace SOUI;

namespace {
QRect WorkAreaNear(const CRect& rc) {
    QScreen* screen = QGuiApplication::screenAt(QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 1280, 720);
}
QRect MonitorNear(const CRect& rc) {
    QScreen* screen = QGuiApplication::screenAt(QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
    if (!screen) screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1280, 720);
}
}  // namespace

SDlgTipKeyboardMouse::SDlgTipKeyboardMouse() : SDlgBaseWnd(L"LAYOUT:dlg_tip_keyboard_mouse") {}

SDlgTipKeyboardMouse::~SDlgTipKeyboardMouse() {
    CKeyMouseHook::Release();
    m_setting.Save();
    if (m_hWnd) DestroyWindow();
}

void SDlgTipKeyboardMouse::CreateHidden() {
    if (m_hWnd) return;
    SetWindowLayer(kLayerBoard);
    Create(0, WS_POPUP, WS_EX_TOPMOST, 0, 0, 0, 0);
    SendMessage(WM_INITDIALOG);
}

BOOL SDlgTipKeyboardMouse::OnInitDialog(HWND, LPARAM) {
    SetMsgHandled(FALSE);
    m_container = FindChildByName(L"wnd_tip");
    m_lines.clear();
    for (int i = 1; SWindow* line = FindChildByName(SStringW(L"txt_line") + std::to_wstring(i)); ++i)
        m_lines.push_back(line);
    CKeyMouseHook::Instance()->SetMaxLines(static_cast<int>(m_lines.size()));
    CKeyMouseHook::Instance()->SetMaxLineChars(kMaxLineChars);
    CKeyMouseTipQueue::Global().SetMouseTexts(ombrilo::core::TrText(L"鼠标左键"), ombrilo::core::TrText(L"鼠标右键"));
    Relayout();
    Place();
    return TRUE;
}

void SDlgTipKeyboardMouse::SetEnable(bool enable) {
    m_setting.enable = enable;
    Relayout();
}

void SDlgTipKeyboardMouse::Place() {
    if (!m_hWnd || m_lines.empty()) return;
    CSize text = m_lines[0]->MeasureText(SStringW(size_t(kMaxLineChars), L'A'));
    const SwndStyle& st = m_lines[0]->GetStyle();
    int width = text.cx + st.padding.left + st.padding.right;
    CRect rc = GetWindowRect();
    QRect work = WorkAreaNear(rc);
    int height = rc.Height();
    SetWindowPos(HWND_TOPMOST, work.left() + 50, work.bottom() + 1 - height - 50, width, height, 0);
}

void SDlgTipKeyboardMouse::Relayout() {
    if (!m_hWnd) return;
    CRect before = GetWindowRect();
    for (SWindow* line : m_lines) {
        ombrilo::dialogs::WindowLookTarget target(line);
        m_setting.ApplyToWindow(&target, false);
    }
    UpdateLayout();
    // See-through needs both: a window made translucent and a compositor
    // that still runs.
    auto* app = SApplication::getSingletonPtr();
    QWidget* host = GetHostWidget();
    m_shaped = !(host && host->testAttribute(Qt::WA_TranslucentBackground) && app && app->HasCompositor());
    CRect after = GetWindowRect();
    MoveWindow(before.left, before.bottom - after.Height(), after.Width(), after.Height(), TRUE);
    // The watch runs only while the overlay is on; starting and stopping it
    // empties the queue, so keys typed while it was off never show.
    CKeyMouseHook::Instance()->Enable(m_setting.enable);
    if (m_setting.enable)
        SetTimer(kFadeTimer, 10);
    else
        KillTimer(kFadeTimer);
    Refresh();
}

void SDlgTipKeyboardMouse::Refresh() {
    if (!m_hWnd) return;
    CRect rc = GetWindowRect();
    QRect mon = MonitorNear(rc);
    bool nearTop = (rc.top - mon.top()) < (mon.bottom() + 1 - rc.bottom);
    std::vector<CKeyMouseTip> tips;
    CKeyMouseHook::Instance()->GetTips(tips);
    int k = static_cast<int>(tips.size()), n = static_cast<int>(m_lines.size());
    if (!m_setting.enable || k == 0) {
        ShowWindow(SW_HIDE);
        return;
    }
    auto show = [](SWindow* line, const CKeyMouseTip* tip) {
        if (tip) {
            line->SetWindowText(tip->text);
            line->SetAttribute(L"alpha", std::to_wstring(static_cast<int>(tip->level)).c_str());
        } else {
            line->SetAttribute(L"alpha", L"0");
        }
    };
    if (nearTop) {
        // Newest line on top, stacking downwards.
        for (int i = n; i >= 1; --i) show(m_lines[size_t(i - 1)], i <= k ? &tips[size_t(k - i)] : nullptr);
    } else {
        // Newest line at the bottom, stacking upwards.
        int next = 0;
        for (int i = 1; i <= n; ++i) show(m_lines[size_t(i - 1)], i <= n - k ? nullptr : &tips[size_t(next++)]);
    }
    UpdateShape();
    ShowWindow(SW_SHOWNOACTIVATE);
}

void SDlgTipKeyboardMouse::UpdateShape() {
    QWidget* w = GetHostWidget();
    if (!w) return;
    if (!m_shaped) {
        ClearWindowShape(w);
        return;
    }
    // The lines' places as they are now laid out, not as last painted.
    UpdateLayout();
    QRegion shape;
    for (SWindow* line : m_lines) {
        const SwndStyle& st = line->GetStyle();
        if (st.alpha == 0) continue;
        CRect rc = line->GetWindowRect();
        QPainterPath path;
        path.addRoundedRect(QRectF(rc.left, rc.top, rc.Width(), rc.Height()), st.roundX, st.roundY);
        shape += QRegion(path.toFillPolygon().toPolygon());
    }
    SetWindowShape(w, shape);
}

bool SDlgTipKeyboardMouse::IsHovered() const {
    POINT pt{};
    if (!m_hWnd || !IsWindowVisible() || !GetCursorPos(&pt)) return false;
    CRect rc = GetWindowRect();
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

void SDlgTipKeyboardMouse::OnFadeTick() {
    CKeyMouseHook::Instance()->FadeTips(2.0f);
    Refresh();
}

void SDlgTipKeyboardMouse::OnTimer(uintptr_t id) {
    SetMsgHandled(FALSE);
    // While the mouse is over the overlay nothing fades.
    if (id == kFadeTimer && !IsHovered()) OnFadeTick();
}

LRESULT SDlgTipKeyboardMouse::OnSize(UINT, WPARAM, LPARAM) {
    SetMsgHandled(FALSE);
    if (IsWindowVisible()) UpdateShape();
    return 0;
}

LRESULT SDlgTipKeyboardMouse::OnDpiChanged(UINT, WPARAM, LPARAM) {
    Refresh();
    return 0;
}
