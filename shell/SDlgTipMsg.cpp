#include "shell/SDlgTipMsg.h"

#include "common/WindowHelpers.h"

using namespace SOUI;

SDlgTipMsg::SDlgTipMsg() : SDlgBase(L"LAYOUT:dlg_tip_message") {}

SDlgTipMsg::~SDlgTipMsg() {
    for (auto& [element, text] : m_texts)
        for (int id : {int(EVT_MOUSE_HOVER), int(EVT_MOUSE_LEAVE), int(EVT_CMD)})
            element->GetEventSet()->unsubscribeEvent(id, Subscriber(&SDlgTipMsg::OnElementEvent, this));
}

bool SDlgTipMsg::CreateHidden() {
    if (m_hWnd) return true;
    SetWindowLayer(kLayerPrompt);
    if (!Create(0, WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE)) return false;
    SendMessage(WM_INITDIALOG);
    ShowWindow(SW_HIDE);
    return true;
}

bool SDlgTipMsg::AttachHoverTip(SWindow* element, const SStringW& text) {
    if (!element) return false;
    bool known = m_texts.count(element) != 0;
    m_texts[element] = text;
    if (!known) {
        // An element that goes takes its entry with it.
        std::weak_ptr<int> alive = m_alive;
        QObject::connect(element, &QObject::destroyed, [this, alive, element] {
            if (!alive.expired()) m_texts.erase(element);
        });
        for (int id : {int(EVT_MOUSE_HOVER), int(EVT_MOUSE_LEAVE), int(EVT_CMD)})
            element->GetEventSet()->subscribeEvent(id, Subscriber(&SDlgTipMsg::OnElementEvent, this));
    }
    return true;
}

bool SDlgTipMsg::OnElementEvent(EventArgs* e) {
    auto* element = dynamic_cast<SWindow*>(e->sender);
    ShowFor(element, e->GetID() == EVT_MOUSE_HOVER);
    return false;  // the element's own handlers still see it
}

SStringW SDlgTipMsg::GetShownText() const {
    SWindow* t = FindChildByName(L"text_describe");
    return t ? t->GetWindowText() : SStringW();
}

void SDlgTipMsg::ShowFor(SWindow* element, bool show) {
    if (!show || !m_hWnd) {
        ShowWindow(SW_HIDE);
        return;
    }
    auto it = m_texts.find(element);
    if (it == m_texts.end()) return;
    if (SWindow* t = FindChildByName(L"text_describe")) t->SetWindowText(it->second);
    UpdateLayout();
    // The element's top centre in screen coordinates.
    CRect rc = element->GetWindowRect();
    SHostWnd* host = element->GetContainer();
    POINT top{(rc.left + rc.right) / 2, rc.top};
    if (host) host->ClientToScreen(&top);
    CRect me = GetWindowRect();
    int x = top.x - ScalePercent(15, GetScale());
    int y = top.y - ScalePercent(5, GetScale()) - me.Height();
    SetWindowPos(HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    ShowWindow(SW_SHOWNOACTIVATE);
}
