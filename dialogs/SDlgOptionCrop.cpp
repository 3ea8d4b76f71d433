#include "dialogs/SDlgOptionCrop.h"

#include <QWidget>

#include <algorithm>
#include <climits>

#include "common/GdiScreenGrab.h"
#include "common/MonitorInfo.h"
#include "common/WindowHelpers.h"
#include "dialogs/MutedEvents.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/DisplayEnum.h"
#include "modes/ModeRecordHost.h"
#include "modes/SceneLookup.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/SFocus.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlSelectRectagle.h"

using namespace SOUI;
using ombrilo::dialogs::MutedEvents;

std::map<int, SStringW> SDlgOptionCrop::s_presets;
std::map<int, CRect> SDlgOptionCrop::s_screenMonitors;
std::map<int, CRect> SDlgOptionCrop::s_canvasMonitors;
CRect SDlgOptionCrop::s_bounds;

SDlgOptionCrop::SDlgOptionCrop(IRecTask* scene) : SDlgBase(L"LAYOUT:XML_MONITORDROP"), m_scene(scene) {
    m_useMask = false;
    m_source = scene ? FindSourceMonitor(scene, kRecSrcMonitor) : nullptr;
    if (s_presets.empty()) {
        // English in the program itself; listed in key order.
        s_presets = {{kPresetCustom, L"Custom"},
                     {SizeKey(640, 480), L"640x480(4:3)"},
                     {SizeKey(960, 540), L"960x540(16:9)"},
                     {SizeKey(1280, 720), L"1280x720(16:9)"},
                     {SizeKey(1024, 768), L"1024x768(4:3)"},
                     {SizeKey(540, 960), L"540x960(9:16)"},
                     {SizeKey(720, 1080), L"720x1080(9:16)"},
                     {kPresetFitScreen, L"Fit to screen (exclude taskbar)"}};
    }
    s_screenMonitors.clear();
    s_canvasMonitors.clear();
    MonitorRectMap monitors;
    GetMonitorRects(monitors);
    for (const auto& [index, m] : monitors) {
        s_screenMonitors[index] = CRect(m.left, m.top, m.right, m.bottom);
        // Only ever grows, so it keeps the origin and every monitor seen.
        s_bounds.left = std::min(s_bounds.left, m.left);
        s_bounds.top = std::min(s_bounds.top, m.top);
        s_bounds.right = std::max(s_bounds.right, m.right);
        s_bounds.bottom = std::max(s_bounds.bottom, m.bottom);
    }
    for (const auto& [index, m] : s_screenMonitors)
        s_canvasMonitors[index] =
            CRect(m.left - s_bounds.left, m.top - s_bounds.top, m.right - s_bounds.left, m.bottom - s_bounds.top);

    m_monitorIndex = 0;
    CRecRect crop;
    if (m_source) {
        m_monitorIndex = m_source->GetMonitor();
        crop = m_scene->GetCrop(m_source->GetName());
    }
    const CRect& screen = s_screenMonitors[m_monitorIndex];
    m_region = InitialRegion(screen.Width(), screen.Height(), m_source != nullptr, crop);
    const CRect& canvas = s_canvasMonitors[m_monitorIndex];
    m_region.OffsetRect(canvas.left, canvas.top);
}

SDlgOptionCrop::~SDlgOptionCrop() { m_magnifier.Close(); }

void SDlgOptionCrop::SetInitialRegion(const CRect& onScreen) {
    const CPoint centre = onScreen.CenterPoint();
    for (const auto& [index, m] : s_screenMonitors)
        if (m.PtInRect(centre)) {
            m_monitorIndex = index;
            break;
        }
    const CRect& m = s_screenMonitors[m_monitorIndex];
    CRect region(std::max(onScreen.left, m.left), std::max(onScreen.top, m.top), std::min(onScreen.right, m.right),
                 std::min(onScreen.bottom, m.bottom));
    if (region.IsRectEmpty()) return;  // not on any monitor: keep the default
    region.OffsetRect(-s_bounds.left, -s_bounds.top);
    m_region = region;
}

CRect SDlgOptionCrop::InitialRegion(int w, int h, bool hasSource, const CRecRect& crop) {
    if (!hasSource) return CRect(0, 0, w, h);
    if (crop.left || crop.top || crop.right || crop.bottom)
        return CRect(crop.left, crop.top, w - crop.right, h - crop.bottom);
    return CRect(w / 5, h / 5, w - w / 5, h - h / 5);
}

CRect SDlgOptionCrop::PlaceToolbar(const CRect& sel, const CRect& monitor, const CSize& toolbar, int gap) {
    CRect t(sel.right - toolbar.cx, 0, sel.right, toolbar.cy);
    if (t.left < monitor.left) t.MoveToXY(sel.right, t.top);
    if (t.right > monitor.right) t.MoveToXY(sel.left, t.top);
    t.MoveToXY(t.left, sel.bottom + gap);
    if (t.bottom > monitor.bottom) t.MoveToXY(t.left, sel.bottom - toolbar.cy - gap);
    return t;
}

int SDlgOptionCrop::ParseTypedSize(const SStringW& text) {
    std::wstring s = text;
    if (s.find_first_of(L"-.") != std::wstring::npos)
        s.erase(std::remove_if(s.begin(), s.end(), [](wchar_t c) { return c == L'-' || c == L'.'; }), s.end());
    // Leading digits, as a decimal read would take them; far larger than any
    // desktop stops growing instead of overflowing.
    long long n = 0;
    for (wchar_t c : s) {
        if (c < L'0' || c > L'9') break;
        n = std::min<long long>(n * 10 + (c - L'0'), INT_MAX / 2);
    }
    return int(n);
}

CRect SDlgOptionCrop::GetRegionOnMonitor() const {
    CRect rc = m_region;
    const CRect& m = s_canvasMonitors[m_monitorIndex];
    rc.OffsetRect(-m.left, -m.top);
    return rc;
}

CRect SDlgOptionCrop::GetRegionOnScreen() const {
    CRect rc = GetRegionOnMonitor();
    const CRect& m = s_screenMonitors[m_monitorIndex];
    rc.OffsetRect(m.left, m.top);
    return rc;
}

CRect SDlgOptionCrop::GetMonitorRect(int index) { return s_screenMonitors[index]; }

void SDlgOptionCrop::GetChoice(CRegionChoice& choice) const {
    auto rec = [](const CRect& r) { return CRecRect(r.left, r.right, r.top, r.bottom); };
    choice.onMonitor = rec(GetRegionOnMonitor());
    choice.onScreen = rec(GetRegionOnScreen());
    choice.monitor = GetMonitorIndex();
    choice.monitorRect = rec(GetMonitorRect(choice.monitor));
}

void SDlgOptionCrop::PlaceOnDesktop() {
    QWidget* w = GetHostWidget();
    if (!w) return;
    w->setGeometry(s_bounds.left, s_bounds.top, s_bounds.Width(), s_bounds.Height());
    UpdateLayout();
}

BOOL SDlgOptionCrop::OnInitDialog(HWND, LPARAM) {
    // The base keeps its own start-up.
    SetMsgHandled(FALSE);
    m_select = FindChildByName2<SCtrlSelectRectagle>(L"cut_cropMonitor");
    m_toolbar = FindChildByName(L"win_setting");
    m_presetCombo = FindChildByName2<SComboBoxEx>(L"custom");
    m_editWidth = FindChildByName2<SEdit>(L"width");
    m_editHeight = FindChildByName2<SEdit>(L"height");
    m_lockButton = FindChildByName(L"btn_uniform_scale");
    if (m_lockButton) {
        m_lockButton->SetCheck(FALSE);
        m_lockButton->SetAttribute(L"class", L"ocd_cls_btn_uniform_scale_unlock");
    }
    // An overlay, not a prompt: the magnifier shows above it. Opened from a
    // dialog it must stay above that dialog.
    SetWindowLayer(m_abovePrompts ? kLayerPrompt : kLayerBoard);
    if (QWidget* w = GetHostWidget()) {
        // Over every monitor and any panel: outside the window manager, which
        // would keep it inside one screen's work area.
        w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::X11BypassWindowManagerHint);
    }
    PlaceOnDesktop();
    if (m_select) {
        // Without a compositor a translucent window is black: show the
        // desktop as it was, frozen, under the dimming instead.
        CGdiScreenGrab grab;
        grab.SetArea(0, s_bounds.left, s_bounds.top, s_bounds.right, s_bounds.bottom);
        QImage desktop = grab.GrabToBitmap();
        if (!desktop.isNull()) m_select->SetBackground(desktop);
        m_select->SetMonitors(s_canvasMonitors);
        m_select->SetCurMonitor(m_monitorIndex);
        m_select->SetCenteredRect(800, 600, false);
    }
    m_magnifier.Create(m_hWnd);
    ApplyRegion(m_region, kEdgeNone);
    // The modal run centres the window after this; put it back once shown.
    PostMessage(UM_PLACE);
    return TRUE;
}

CRect SDlgOptionCrop::ApplyRegion(const CRect& rc, int edge) {
    if (m_select) {
        m_region = m_select->SetSelRect(rc, edge, true);
        m_monitorIndex = m_select->GetCurMonitor();
    } else {
        m_region = rc;
    }
    PlaceToolbar();
    for (auto [edit, value] : {std::pair{m_editWidth, m_region.Width()}, std::pair{m_editHeight, m_region.Height()}}) {
        if (!edit) continue;
        // A side typed below what the selection can be (the first digit of
        // "640") stays as typed, so the next digit adds to it; the region
        // already holds the side the control accepted.
        if (edit == m_typing && m_typedValue < value) continue;
        MutedEvents muted(edit);
        edit->SetWindowText(SStringW(std::to_wstring(value)));
        edit->SetSel(-1, -1);
    }
    SyncPresetCombo();
    return m_region;
}

void SDlgOptionCrop::PlaceToolbar() {
    if (!m_toolbar) return;
    CRect now = m_toolbar->GetWindowRect();
    CSize size = now.Size();
    if (size.cx <= 0 || size.cy <= 0) size = CSize(ScalePercent(658, GetScale()), ScalePercent(50, GetScale()));
    CRect t = PlaceToolbar(m_region, s_canvasMonitors[m_monitorIndex], size, ScalePercent(15, GetScale()));
    wchar_t pos[48];
    swprintf(pos, 48, L"%dpx,%dpx", t.left, t.top);
    m_toolbar->SetAttribute(L"pos", pos);
}

void SDlgOptionCrop::SyncPresetCombo() {
    if (!m_presetCombo) return;
    MutedEvents muted(m_presetCombo);
    if (m_presetCombo->GetCount() == 0)
        for (const auto& [key, text] : s_presets)
            m_presetCombo->InsertItem(m_presetCombo->GetCount(), text, 0, intptr_t(key));
    const int key = SizeKey(m_region.Width(), m_region.Height());
    m_presetCombo->SetCurSel(0);
    for (int i = 0; i < m_presetCombo->GetCount(); ++i)
        if (int(m_presetCombo->GetItemData(i)) == key) {
            m_presetCombo->SetCurSel(i);
            break;
        }
}

void SDlgOptionCrop::OnSizeTyped(SEdit* edit) {
    if (!m_editWidth || !m_editHeight) return;
    const int n = ParseTypedSize(edit->GetWindowText());
    CRect rc = m_region;
    int edge = kEdgeNone;
    if (edit == m_editWidth) {
        rc.right = rc.left + n;
        edge = kEdgeRight;
    } else {
        rc.bottom = rc.top + n;
        edge = kEdgeBottom;
    }
    if (m_select && m_lockButton && m_lockButton->IsChecked()) rc = m_select->SetSelRect(rc, edge, false);
    m_typing = edit;
    m_typedValue = n;
    ApplyRegion(rc, edge);
    m_typing = nullptr;
}

void SDlgOptionCrop::OnPresetChosen() {
    if (!m_presetCombo || m_presetCombo->GetCurSel() < 0) return;
    const int key = int(m_presetCombo->GetItemData(m_presetCombo->GetCurSel()));
    if (key == kPresetCustom) return;
    CRect rc = m_region;
    if (key == kPresetFitScreen) {
        // The monitors as the desktop has them now, each with its work area
        // (panels and docks left out).
        const CRect onScreen = GetRegionOnScreen();
        for (const MonitorInfoRec& m : EnumMonitorInfo()) {
            const SysRect& g = m.rcMonitor;
            if (onScreen.left >= g.left && onScreen.top >= g.top && onScreen.right <= g.right &&
                onScreen.bottom <= g.bottom) {
                const SysRect& a = m.rcWork;
                rc = CRect(a.left - s_bounds.left, a.top - s_bounds.top, a.right - s_bounds.left,
                           a.bottom - s_bounds.top);
            }
        }
        // Locked to the work area's shape whatever the button shows.
        if (m_select) m_select->SetRatioLock(true, rc);
    } else {
        rc.right = rc.left + (key & 0xFFFF);
        rc.bottom = rc.top + ((key >> 16) & 0xFFFF);
        if (m_select) m_select->SetRatioLock(m_lockButton && m_lockButton->IsChecked(), rc);
    }
    ApplyRegion(rc, kEdgeNone);
}

void SDlgOptionCrop::OnRatioLock() {
    if (!m_lockButton) return;
    const bool lock = !m_lockButton->IsChecked();
    m_lockButton->SetCheck(lock);
    m_lockButton->SetAttribute(L"class",
                               lock ? L"ocd_cls_btn_uniform_scale_lock" : L"ocd_cls_btn_uniform_scale_unlock");
    if (m_select) m_select->SetRatioLock(lock, m_select->GetSelRect());
}

BOOL SDlgOptionCrop::OnEvent(EventArgs* e) {
    const SStringW& name = e->nameFrom;
    switch (e->GetID()) {
        case EVT_CMD:
            if (name == L"btn_close") return EndDialog(102), TRUE;
            if (name == L"custom_ok") {
                if (m_select) {
                    m_region = m_select->GetSelRect();
                    m_monitorIndex = m_select->GetCurMonitor();
                }
                return EndDialog(101), TRUE;
            }
            if (name == L"btn_uniform_scale") return OnRatioLock(), TRUE;
            break;
        case EVT_RE_NOTIFY:
            if (static_cast<EventRENotify*>(e)->iNotify == EN_CHANGE &&
                (e->sender == m_editWidth || e->sender == m_editHeight))
                return OnSizeTyped(static_cast<SEdit*>(e->sender)), TRUE;
            break;
        case EVT_CB_SELCHANGE:
            if (e->sender == m_presetCombo) return OnPresetChosen(), TRUE;
            break;
        case EVT_SELECT_RECTAGLE:
            if (e->sender == m_select) {
                auto* s = static_cast<SEvtSelectRectagle*>(e);
                ApplyRegion(CRect(s->nLeft, s->nTop, s->nLeft + s->nWidth, s->nTop + s->nHeight), kEdgeNone);
                return TRUE;
            }
            break;
        default: break;
    }
    return SDlgBase::OnEvent(e);
}

LRESULT SDlgOptionCrop::OnPlace(UINT, WPARAM, LPARAM) {
    PlaceOnDesktop();
    if (QWidget* w = GetHostWidget()) {
        w->raise();
        // Override-redirect windows get the keyboard only when asked.
        ActivateForInput(w);
    }
    return 0;
}

LRESULT SDlgOptionCrop::OnMouseMove(UINT, WPARAM, LPARAM) {
    m_magnifier.FollowCursor(true);
    SetMsgHandled(FALSE);
    return 0;
}

namespace ombrilo::dialogs {

int RunRegionDialog(IRecTask* scene, CRegionChoice& choice, HWND owner) {
    SDlgOptionCrop dlg(scene);
    const int result = dlg.DoModal(owner);
    if (result == 101) dlg.GetChoice(choice);
    return result;
}

int RunRegionDialogAt(const CRect& onScreen, CRegionChoice& choice, HWND owner) {
    SDlgOptionCrop dlg(nullptr);
    dlg.SetInitialRegion(onScreen);
    dlg.SetAbovePrompts(true);
    const int result = dlg.DoModal(owner);
    if (result == 101) dlg.GetChoice(choice);
    return result;
}

}  // namespace ombrilo::dialogs
