#pragma once
// The part element: a caption that loads another layout into itself and
// hands what happens in it to a handler written for that section.
#include "uikit/SCaptionEx.h"

namespace SOUI {

class SCtrlPart;

class ISCtrlPartHandler {
public:
    ISCtrlPartHandler(SHostWnd* host, SCtrlPart* part) : m_host(host), m_part(part) {}
    virtual ~ISCtrlPartHandler() = default;
    // The part's layout exists: find elements and subscribe to their events.
    virtual void OnInit() = 0;
    virtual void OnCommand(UINT notifyCode, int id, HWND ctl) {}
    // Messages from WM_USER on; the value is the message result.
    virtual LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM lp) { return 0; }
    virtual LRESULT OnCopyData(WPARAM wp, LPARAM lp) { return 0; }
    virtual void OnTimer(uintptr_t id) { SetMsgHandled(FALSE); }

    SHostWnd* GetHost() const { return m_host; }
    SCtrlPart* GetPart() const { return m_part; }
    SWindow* FindChildByName(const SStringW& name, int depth = -1) const;
    SWindow* FindChildById(int id, int depth = -1) const;
    void RedrawPart();
    // Marks the message being routed to this handler (un)handled.
    void SetMsgHandled(BOOL handled);
    BOOL IsMsgHandled() const;

private:
    SHostWnd* m_host;
    SCtrlPart* m_part;
};

class SCtrlPart : public SCaptionEx {
    SOUI_CLASS_NAME(SCtrlPart, SCaptionEx, L"part")
public:
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Stores the handler (not owned) and sends the part WM_INITDIALOG, which
    // reaches the handler's OnInit.
    void AttachHandler(ISCtrlPartHandler* handler);
    // The part forgets its handler (before the handler goes).
    void DetachHandler() { m_handler = nullptr; }
    ISCtrlPartHandler* GetHandler() const { return m_handler; }
    const SStringW& GetSrc() const { return m_src; }
    BOOL ProcessSwndMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult) override;

private:
    void LoadSrc(const SStringW& src, BOOL bLoading);
    SStringW m_src;
    ISCtrlPartHandler* m_handler = nullptr;
};

}  // namespace SOUI
