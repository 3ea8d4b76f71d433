#include "modes/MemoWindow.h"

#include "common/DesktopTypes.h"
#include "common/StrConv.h"
#include "engine/IRecSrcDevices.h"
#include "modes/XmlValue.h"
#include "platform/x11/Windows.h"

using namespace ombrilo::modes;

namespace {
bool IsLiveWindow(uint32_t handle) {
    if (handle == 0) return false;
    auto* dpy = ThreadXDisplay();
    return dpy && ombrilo::x11::WindowExists(dpy, handle);
}
}  // namespace

int CMemoWindow::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "window");
    SetAttrBool(node, "cursor", m_cursor);
    SetAttrBool(node, "compatable", m_compatable);
    SetAttrText(node, "wndTitle", SStrToUtf8(m_wndTitle));
    SetAttrText(node, "wndClass", SStrToUtf8(m_wndClass));
    SetAttrText(node, "wndExe", SStrToUtf8(m_wndExe));
    SetAttrInt(node, "wndHost", m_wndHost);
    SaveShared(node);
    return 1;
}

int CMemoWindow::Load(pugi::xml_node node) {
    m_cursor = AttrBool(node, "cursor", false);
    m_compatable = AttrBool(node, "compatable", false);
    m_wndTitle = SStrFromUtf8(AttrText(node, "wndTitle"));
    m_wndClass = SStrFromUtf8(AttrText(node, "wndClass"));
    m_wndExe = SStrFromUtf8(AttrText(node, "wndExe"));
    m_wndHost = AttrUint(node, "wndHost", 0);
    LoadShared(node);
    return 1;
}

bool CMemoWindow::Apply(IRecTask* scene, IRecSrc* source) {
    IRecSrc* src = SourceFor(scene, source, kRecSrcWindow);
    auto* wnd = dynamic_cast<IRecSrcWindow*>(src);
    if (!wnd) return false;
    wnd->SetCompatible(m_compatable);
    wnd->SetCursor(m_cursor);
    wnd->SetWindowTitle(SStrToUtf8(m_wndTitle).c_str());
    wnd->SetWindowClass(SStrToUtf8(m_wndClass).c_str());
    wnd->SetWindowExe(SStrToUtf8(m_wndExe).c_str());
    // A vanished handle is not passed on: the capture finds the window again
    // by title, class and program.
    if (IsLiveWindow(m_wndHost)) wnd->SetWindowHost(m_wndHost);
    ApplyTransform(scene, src);
    return true;
}

IMemoRec* CMemoWindow::Clone() { return new CMemoWindow(*this); }

void CMemoWindow::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* wnd = dynamic_cast<IRecSrcWindow*>(source);
    if (!wnd) return;
    m_cursor = wnd->GetCursor();
    m_wndTitle = SStrFromUtf8(wnd->GetWindowTitle());
    m_wndClass = SStrFromUtf8(wnd->GetWindowClass());
    m_wndExe = SStrFromUtf8(wnd->GetWindowExe());
    m_wndHost = static_cast<uint32_t>(wnd->GetWindowHost());
    if (!IsLiveWindow(m_wndHost)) m_wndHost = 0;
    FillFromScene(scene, source);
}
