#include "uikit/SCtrlPart.h"

#include <pugixml.hpp>

namespace SOUI {

SWindow* ISCtrlPartHandler::FindChildByName(const SStringW& name, int depth) const {
    return m_part ? m_part->FindChildByName(name, depth) : nullptr;
}
SWindow* ISCtrlPartHandler::FindChildById(int id, int depth) const {
    return m_part ? m_part->FindChildByID(id, depth) : nullptr;
}
void ISCtrlPartHandler::RedrawPart() {
    if (m_part) m_part->Invalidate();
}
void ISCtrlPartHandler::SetMsgHandled(BOOL handled) {
    if (m_part) m_part->SetMsgHandled(handled);
}
BOOL ISCtrlPartHandler::IsMsgHandled() const { return m_part ? m_part->IsMsgHandled() : FALSE; }

HRESULT SCtrlPart::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"src") {
        LoadSrc(value, bLoading);
        return E_NOTIMPL;  // the kit base sees it too
    }
    return SCaptionEx::SetAttribute(name, value, bLoading);
}

void SCtrlPart::LoadSrc(const SStringW& src, BOOL bLoading) {
    if (src.empty()) return;
    // The whole previous content goes, not only its first element.
    DestroyAllChildren();
    m_src = src;
    SStringW type, name;
    SplitResId(src, L"LAYOUT", type, name);
    auto* app = SApplication::getSingletonPtr();
    pugi::xml_document doc;
    if (app && app->LoadXmlDocument(doc, type, name))
        if (auto inc = doc.child("include")) CreateChildren(inc);
    if (!bLoading) RequestRelayout();
}

void SCtrlPart::AttachHandler(ISCtrlPartHandler* handler) {
    m_handler = handler;
    SendSwndMessage(WM_INITDIALOG, 0, 0);
}

BOOL SCtrlPart::ProcessSwndMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult) {
    switch (msg) {
        case WM_COPYDATA:
            SetMsgHandled(FALSE);
            if (m_handler) m_handler->OnCopyData(wp, lp);
            lResult = 0;
            break;
        case WM_COMMAND:
            SetMsgHandled(FALSE);
            if (m_handler) m_handler->OnCommand(HIWORD(wp), LOWORD(wp), HWND(lp));
            break;
        case WM_TIMER:
            SetMsgHandled(FALSE);
            if (m_handler) m_handler->OnTimer(uintptr_t(wp));
            break;
        case WM_INITDIALOG:
            SetMsgHandled(FALSE);
            if (m_handler) m_handler->OnInit();
            lResult = 0;
            break;
        default:
            if (msg < WM_USER) return SCaptionEx::ProcessSwndMessage(msg, wp, lp, lResult);
            SetMsgHandled(FALSE);
            if (m_handler) lResult = m_handler->OnMessage(msg, wp, lp);
            break;
    }
    if (IsMsgHandled()) return TRUE;
    return SCaptionEx::ProcessSwndMessage(msg, wp, lp, lResult);
}

}  // namespace SOUI
