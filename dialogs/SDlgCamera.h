#pragma once
// The floating webcam window: a top-most, resizable window with the live
// picture of the camera of the "Container for the webcam window" mode, kept
// at the camera's shape, with a toolbar over the picture for the resolution,
// turning and mirroring the picture, the camera's own settings, minimise and
// close. One per process.
#include <memory>
#include <string>

#include "uikit/SDlgBase.h"

class IRecSrcDShow;
class CCameraDuplicator;
class QObject;

namespace SOUI {
class SCtrlObssource;
class STabCtrl;
}  // namespace SOUI

class SDlgCamera : public SOUI::SDlgBase {
public:
    // Window-manager resize edges as the kit reports them while sizing.
    enum : int { kLeft = 1, kRight, kTop, kTopLeft, kTopRight, kBottom, kBottomLeft, kBottomRight };

    static SDlgCamera* Instance();
    // The one window object, or null before the first Instance and after
    // DestroyInstance.
    static SDlgCamera* Existing();
    static void DestroyInstance();

    SDlgCamera();
    ~SDlgCamera() override;

    // Creates the window without owner, initialised and hidden.
    SOUI::BOOL InitHidden();
    // Hides; or shows and connects the camera's picture.
    void Show(bool show);

    int GetRotation() const { return m_rotation; }
    int GetMirror() const { return m_mirror; }
    int GetAspectWidth() const { return m_aspectWidth; }
    int GetAspectHeight() const { return m_aspectHeight; }
    IRecSrcDShow* GetCameraSource() const { return m_camera; }
    CCameraDuplicator* GetDuplicator() const { return m_duplicator; }

    // The proposed window rectangle corrected to the aspect ratio aw : ah while
    // the given edge is dragged, never narrower than minWidth.
    static SOUI::CRect KeepAspect(const SOUI::CRect& proposed, int edge, int aw, int ah, int minWidth);
    // "1280x720": the numbers around the last "x"; false without one.
    static bool ParseResolution(const std::wstring& text, int& width, int& height);
    // Keeps the position and width, the height from the resolution's shape.
    void FitToResolution(const std::wstring& text);

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgCamera)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_CLOSE(OnCloseCamera)
    MESSAGE_HANDLER_EX(SOUI::WM_SIZING, OnSizing)
    MESSAGE_HANDLER_EX(SOUI::WM_MOUSEMOVE, OnMouseMove)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnSizing(SOUI::UINT, SOUI::WPARAM wParam, SOUI::LPARAM lParam);
    SOUI::LRESULT OnMouseMove(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    void OnSysCommand(SOUI::UINT command, SOUI::CPoint);
    void OnResolutionMenu();
    void OnRotate();
    void OnMirror();
    void OnCloseCamera();
    void ShowToolbar(bool show);

    SOUI::SCtrlObssource* m_preview = nullptr;
    SOUI::STabCtrl* m_tab = nullptr;
    SOUI::SWindow* m_btnResolution = nullptr;
    bool m_initialised = false;
    IRecSrcDShow* m_camera = nullptr;
    CCameraDuplicator* m_duplicator = nullptr;
    int m_rotation = 0;
    int m_mirror = -1;
    int m_aspectWidth = 0;
    int m_aspectHeight = 0;
    std::unique_ptr<QObject> m_leaveWatch;

    static bool s_placeOnNextShow;
};
