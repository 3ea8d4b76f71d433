#pragma once
// The application's real-window handler: gives every "obsPlayer" element a
// native child window that shows a scene through a libobs display.
#include "platform/soui/soui.h"

class IRecTask;

// The live picture of one scene in a native child window.
class CObsPreviewWnd : public SOUI::SHostWnd {
public:
    CObsPreviewWnd();
    ~CObsPreviewWnd() override;
    // The scene to show (null: the engine's main picture). Any thread may
    // draw while this changes.
    void SetScene(IRecTask* scene);
    // Creates the libobs display on the child; false when it cannot be made.
    bool AttachDisplay(int cx, int cy);
    void Resize(int cx, int cy);
    bool HasDisplay() const { return m_display != nullptr; }
    // Before the native window goes.
    void DestroyDisplay();

private:
    static void Draw(void* self, uint32_t cx, uint32_t cy);

    struct Impl;
    Impl* m_impl;
    void* m_display = nullptr;  // obs_display_t
};

class CRealwndMgr : public SOUI::IRealWndHandler {
public:
    SOUI::HWND OnRealWndCreate(SOUI::SRealWnd* wnd) override;
    void OnRealWndDestroy(SOUI::SRealWnd* wnd) override;
    SOUI::BOOL OnRealWndInit(SOUI::SRealWnd* wnd) override;
    SOUI::BOOL OnRealWndSize(SOUI::SRealWnd* wnd) override;
    // The player of an "obsPlayer" element; null for any other.
    static CObsPreviewWnd* GetPlayer(SOUI::SRealWnd* wnd);
};
