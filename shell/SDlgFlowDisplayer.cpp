#include "shell/SDlgFlowDisplayer.h"

#include "core/BllMain.h"
#include "engine/IRecOutput.h"
#include "engine/IRecSrc.h"
#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/IModeBuilder.h"
#include "modes/SceneLookup.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SWindowShape.h"

#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace SOUI {

namespace {
constexpr int kCameraSource = 2;
}

SDlgFlowDisplayer::SDlgFlowDisplayer(SViewMain* view) : SDlgBaseWnd(L"LAYOUT:dlg_flow_displayer"), m_view(view) {}

BOOL SDlgFlowDisplayer::OnInitDialog(HWND, LPARAM) {
    m_btnRotate = FindChildByName(L"btn_rotate");
    m_btnMirror = FindChildByName(L"btn_mirror");
    CBllMain* bll = CBllMain::Instance();
    m_modes = bll->GetModeList();
    m_settings = bll->GetSetting();
    SetMsgHandled(FALSE);
    return TRUE;
}

void SDlgFlowDisplayer::ShowButtons(bool show) {
    if (m_btnRotate) m_btnRotate->SetVisible(show, TRUE);
    if (m_btnMirror) m_btnMirror->SetVisible(show, TRUE);
    UpdateShape();
}

void SDlgFlowDisplayer::UpdateShape() {
    QWidget* w = GetHostWidget();
    if (!w) return;
    auto* app = SApplication::getSingletonPtr();
    if (app && app->HasCompositor()) {
        ClearWindowShape(w);
        return;
    }
    // Laid out for the window's size now: the size message comes before the
    // view moves the root.
    if (SWindow* root = GetRoot()) root->Move(CRect(0, 0, w->width(), w->height()));
    UpdateLayout();
    QRegion shape;
    for (SWindow* button : {m_btnRotate, m_btnMirror})
        if (button && button->IsVisible(FALSE)) {
            const CRect rc = button->GetWindowRect();
            shape += QRect(rc.left, rc.top, rc.Width(), rc.Height());
        }
    SetWindowShape(w, shape);
}

LRESULT SDlgFlowDisplayer::OnSize(UINT, WPARAM, LPARAM) {
    UpdateShape();
    SetMsgHandled(FALSE);
    return 0;
}

void SDlgFlowDisplayer::UpdateButtons(IModeBuilder* builder, CFileSetting*) {
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    bool busy = out && (out->Has(kRecStarting) || out->Has(kRecActive));
    if (m_btnRotate) m_btnRotate->EnableWindow(!busy, TRUE);
    if (m_btnMirror) m_btnMirror->EnableWindow(!busy, TRUE);
}

bool SDlgFlowDisplayer::RotateCamera(IRecTask* scene) {
    IRecSrcDShow* cam = FindSourceDShow(scene, kCameraSource);
    if (!cam) return false;
    std::string name = cam->GetName();
    float r = scene->GetRotation(name);
    scene->SetRotation(name, float((int(std::trunc(r)) + 90) % 360));
    scene->GetBoundingRect(name);  // refreshes the item's cached bounds after the turn
    return true;
}

bool SDlgFlowDisplayer::MirrorCamera(IRecTask* scene) {
    IRecSrcDShow* cam = FindSourceDShow(scene, kCameraSource);
    if (!cam) return false;
    std::string name = cam->GetName();
    CRecItemInfo info = scene->GetItemInfo(name);
    info.scaleX = -info.scaleX;
    scene->SetItemInfo(name, info);
    // The mirrored picture's box starts at the canvas origin again.
    CRecRect box = scene->GetBoundingRect(name);
    scene->MoveBy(name, -std::min(box.left, box.right), -std::min(box.top, box.bottom));
    return true;
}

IRecTask* SDlgFlowDisplayer::CurrentScene() {
    IModeBuilder* builder = m_modes ? m_modes->GetCurBuilder() : nullptr;
    return builder ? builder->GetScene() : nullptr;
}

void SDlgFlowDisplayer::RefreshView() { CBllMain::Instance()->RefreshMainView(); }

void SDlgFlowDisplayer::OnRotate() {
    RotateCamera(CurrentScene());
    RefreshView();
}

void SDlgFlowDisplayer::OnMirror() {
    MirrorCamera(CurrentScene());
    RefreshView();
}

}  // namespace SOUI
