#include "dialogs/SDlgCamera.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

#include "common/StrConv.h"
#include "common/WindowHelpers.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "core/ModeList.h"
#include "core/RecordCtrl.h"
#include "dialogs/CameraDuplicator.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "modes/CameraDevMgr.h"
#include "modes/DisplayEnum.h"
#include "modes/SceneLookup.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SMenu.h"
#include "platform/soui/STabCtrl.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SCtrlObssource.h"
#include "uikit/SDlgTipChina.h"

using namespace SOUI;
using ombrilo::core::kModeCameraWindowName;

namespace {

SDlgCamera* g_instance = nullptr;

// The toolbar hides when the pointer leaves the window; the kit reports no
// leave message, so the host widget is watched directly.
class LeaveWatch : public QObject {
public:
    explicit LeaveWatch(std::function<void()> onLeave) : m_onLeave(std::move(onLeave)) {}
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Not while the window is hidden or being taken down.
        auto* w = qobject_cast<QWidget*>(watched);
        if (e->type() == QEvent::Leave && w && w->isVisible()) m_onLeave();
        return false;
    }

private:
    std::function<void()> m_onLeave;
};

CRect DesktopRect() {
    RECT rc{};
    GetWindowRect(GetDesktopWindow(), &rc);
    return CRect(rc);
}

}  // namespace

bool SDlgCamera::s_placeOnNextShow = false;

SDlgCamera* SDlgCamera::Instance() {
    if (!g_instance) g_instance = new SDlgCamera;
    return g_instance;
}

SDlgCamera* SDlgCamera::Existing() { return g_instance; }

void SDlgCamera::DestroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

SDlgCamera::SDlgCamera() : SDlgBase(L"LAYOUT:dlg_view_camera") { m_useMask = false; }

SDlgCamera::~SDlgCamera() {
    // The duplicator lives on for the camera source, which may still hold its
    // sink; the preview stops drawing it before the window's elements go.
    if (QWidget* w = GetHostWidget(); w && m_leaveWatch) w->removeEventFilter(m_leaveWatch.get());
    m_leaveWatch.reset();
    if (m_hWnd && IsWindow(m_hWnd)) {
        if (m_preview) m_preview->EnableRepaint(nullptr);
        DestroyWindow();
    }
    m_preview = nullptr;
    m_tab = nullptr;
    m_btnResolution = nullptr;
}

BOOL SDlgCamera::InitHidden() {
    SetWindowLayer(kLayerBoard);
    if (!m_hWnd && !Create(0, WS_POPUP, WS_EX_TOPMOST, 0, 0, 0, 0)) return FALSE;
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    return TRUE;
}

bool SDlgCamera::ParseResolution(const std::wstring& text, int& width, int& height) {
    size_t x = text.rfind(L'x');
    if (x == std::wstring::npos) return false;
    // Leading digits of each side, as a decimal read takes them.
    auto digits = [](const std::wstring& s) {
        long long n = 0;
        for (wchar_t c : s) {
            if (c < L'0' || c > L'9') break;
            n = std::min<long long>(n * 10 + (c - L'0'), 1 << 20);
        }
        return int(n);
    };
    std::wstring before = text.substr(0, x);
    size_t start = before.find_first_of(L"0123456789");
    width = start == std::wstring::npos ? 0 : digits(before.substr(start));
    height = digits(text.substr(x + 1));
    return true;
}

void SDlgCamera::FitToResolution(const std::wstring& text) {
    int w = 0, h = 0;
    if (!ParseResolution(text, w, h)) return;
    m_aspectWidth = w;
    m_aspectHeight = h;
    if (w <= 0 || h <= 0 || !m_hWnd) return;
    CRect rc = GetWindowRect();
    MoveWindow(rc.left, rc.top, rc.Width(), int(double(rc.Width()) * h / w), TRUE);
}

CRect SDlgCamera::KeepAspect(const CRect& p, int edge, int aw, int ah, int minWidth) {
    if (aw <= 0 || ah <= 0) return p;
    const int m = minWidth, mh = m * ah / aw;
    CRect r = p;
    switch (edge) {
        case kLeft: {
            int width = std::max(p.Width(), m);
            r.left = p.right - width;
            r.top = p.bottom - width * ah / aw;
            break;
        }
        case kRight: {
            int width = std::max(p.Width(), m);
            r.right = p.left + width;
            r.bottom = p.top + width * ah / aw;
            break;
        }
        case kTop:
        case kTopLeft: {
            int height = std::max(p.Height(), mh);
            r.left = p.right - height * aw / ah;
            r.top = p.bottom - height;
            break;
        }
        case kBottomLeft: {
            int height = std::max(p.Height(), mh);
            r.left = p.right - height * aw / ah;
            r.bottom = p.top + height;
            break;
        }
        case kBottom:
        case kBottomRight: {
            int height = std::max(p.Height(), mh);
            r.right = p.left + height * aw / ah;
            r.bottom = p.top + height;
            break;
        }
        case kTopRight: {
            int height = std::max(p.Height(), mh);
            r.right = p.left + height * aw / ah;
            r.top = p.bottom - height;
            break;
        }
        default: break;
    }
    return r;
}

BOOL SDlgCamera::OnInitDialog(HWND, LPARAM) {
    // The base keeps its own start-up.
    SetMsgHandled(FALSE);
    m_preview = FindChildByName2<SCtrlObssource>(L"obssrc_camera");
    m_tab = FindChildByName2<STabCtrl>(L"tab_tool");
    m_btnResolution = FindChildByName(L"btn_resolution");
    if (QWidget* w = GetHostWidget()) {
        w->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        m_leaveWatch = std::make_unique<LeaveWatch>([this] { ShowToolbar(false); });
        w->installEventFilter(m_leaveWatch.get());
    }
    const CRect d = DesktopRect();
    MoveWindow(d.right - d.Width() / 5, d.bottom - d.Height() / 5, d.Width() / 5, d.Height() / 5, TRUE);
    CenterWindow(0);
    m_initialised = true;
    return TRUE;
}

void SDlgCamera::Show(bool show) {
    if (!m_hWnd) return;
    if (!show) {
        ShowWindow(SW_HIDE);
        return;
    }
    ShowWindow(SW_SHOW);
    CModeList* modes = CBllMain::Instance()->GetModeList();
    if (!m_camera && modes) m_camera = FindSourceDShow(modes->GetScene(kModeCameraWindowName), kRecSrcDShow);
    if (!m_duplicator && m_camera) {
        m_duplicator = CCameraDuplicator::TorCreateDuplicator();
        m_camera->SetTransportImageData(m_duplicator->GetSinkAddress());
        if (m_preview) m_preview->EnableRepaint(m_duplicator);
        s_placeOnNextShow = true;
    }
    if (m_camera) {
        if (modes) modes->ActivateCameras(true, kModeCameraWindowName);
        FitToResolution(SStrFromUtf8(m_camera->GetResolution()));
        CBllMain::Instance()->GetSetting()->window_camera_sel_last = SStrFromUtf8(BlankText(m_camera->GetDeviceId()));
    }
    if (s_placeOnNextShow) {
        s_placeOnNextShow = false;
        const CRect d = DesktopRect();
        const CRect rc = GetWindowRect();
        MoveWindow(d.right - rc.Width(), d.top, rc.Width(), rc.Height(), TRUE);
    }
}

void SDlgCamera::ShowToolbar(bool show) {
    if (m_tab) m_tab->SetCurSel(show ? 0 : 1);
}

void SDlgCamera::OnResolutionMenu() {
    if (!m_camera || !m_btnResolution) return;
    CCameraDevMgr::DeviceInfo info;
    if (CCameraDevMgr::Instance()->GetDeviceInfo(m_camera->GetDeviceId(), info) == 1) {
        SDlgTipChina tip(L"Tips", L"OK", L"Cancel");
        tip.AddLine(L"The device is loading. Please wait and try again later.");
        tip.DoModal(CModalWndStack::Instance()->GetTopOwner());
        return;
    }
    SMenu menu;
    if (!menu.LoadMenu(L"SMENU:menu_resolution")) return;
    const std::string current = m_camera->GetResolution();
    std::vector<std::string> entries;
    for (const auto& [text, value] : info) {
        entries.push_back(text);
        const std::wstring wide = SStrFromUtf8(text);
        menu.InsertMenu(UINT(-1), MF_BYPOSITION, entries.size(), wide.c_str());
        if (text == current) menu.CheckMenuItem(UINT(entries.size() - 1), MF_BYPOSITION | MF_CHECKED);
    }
    CRect btn = m_btnResolution->GetWindowRect();
    POINT pt{btn.left - 5, btn.bottom + 8};
    ClientToScreen(&pt);
    UINT n = menu.TrackPopupMenu(TPM_RETURNCMD, pt.x, pt.y, m_hWnd, GetScale());
    if (n > 0 && n <= entries.size()) {
        m_camera->SetResolution(entries[n - 1]);
        FitToResolution(SStrFromUtf8(entries[n - 1]));
    }
}

void SDlgCamera::OnRotate() {
    m_rotation = (m_rotation + 90) % 360;
    if (m_duplicator) m_duplicator->SetRotation(m_rotation);
    std::swap(m_aspectWidth, m_aspectHeight);
    CRect rc = GetWindowRect();
    MoveWindow(rc.left, rc.top, rc.Height(), rc.Width(), TRUE);
}

void SDlgCamera::OnMirror() {
    m_mirror = m_mirror < 0 ? 1 : -1;
    if (m_duplicator) m_duplicator->SetMirror(m_mirror);
}

void SDlgCamera::OnCloseCamera() {
    Show(false);
    CBllMain* bll = CBllMain::Instance();
    if (CModeList* modes = bll->GetModeList()) modes->ActivateCameras(false, kModeCameraWindowName);
    bll->GetRecordCtrl()->SetCameraDevice(L"");
    bll->RefreshMainView();
}

BOOL SDlgCamera::OnEvent(EventArgs* e) {
    if (e->GetID() != EVT_CMD) return SDlgBase::OnEvent(e);
    const SStringW& name = e->nameFrom;
    if (name == L"btn_close") return OnCloseCamera(), TRUE;
    if (name == L"btn_minisize") return SendMessage(WM_SYSCOMMAND, SC_MINIMIZE), TRUE;
    if (name == L"btn_resolution") return OnResolutionMenu(), TRUE;
    if (name == L"btn_mirror") return OnMirror(), TRUE;
    if (name == L"btn_rotate") return OnRotate(), TRUE;
    if (name == L"btn_setting") {
        if (m_camera) m_camera->ShowConfigDialog();
        return TRUE;
    }
    return SDlgBase::OnEvent(e);
}

LRESULT SDlgCamera::OnSizing(UINT, WPARAM wParam, LPARAM lParam) {
    if (m_initialised && m_aspectWidth > 0 && m_aspectHeight > 0 && lParam) {
        auto* rc = reinterpret_cast<RECT*>(lParam);
        *rc = KeepAspect(CRect(*rc), int(wParam), m_aspectWidth, m_aspectHeight, ScalePercent(200, GetScale()));
    }
    SetMsgHandled(FALSE);
    return 0;
}

LRESULT SDlgCamera::OnMouseMove(UINT, WPARAM, LPARAM) {
    ShowToolbar(true);
    SetMsgHandled(FALSE);
    return 0;
}

void SDlgCamera::OnSysCommand(UINT command, CPoint) {
    // Closing from the window menu only hides the webcam window.
    if ((command & 0xFFF0) == SC_CLOSE) {
        Show(false);
        return;
    }
    SetMsgHandled(FALSE);
}
