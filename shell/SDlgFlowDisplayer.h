#pragma once
// Rotate and mirror buttons floating over the main view's live preview; they
// act on the camera picture of the current mode's scene and show only in the
// Webcam mode.
#include "uikit/SDlgBaseWnd.h"

class CFileSetting;
class CModeList;
class IModeBuilder;
class IRecTask;

namespace SOUI {

class SViewMain;

class SDlgFlowDisplayer : public SDlgBaseWnd {
public:
    explicit SDlgFlowDisplayer(SViewMain* view = nullptr);

    void ShowButtons(bool show);
    // Without a compositor the see-through window is an opaque sheet over the
    // whole preview, hiding the camera's picture: it is then cut to its
    // buttons (after each resize; the view calls it once placed).
    void UpdateShape();
    // Enabled unless the builder's output is starting or recording.
    void UpdateButtons(IModeBuilder* builder, CFileSetting* settings);

    // The steps on one scene (the current mode's when the buttons are
    // clicked); false when the scene has no camera source.
    static bool RotateCamera(IRecTask* scene);
    static bool MirrorCamera(IRecTask* scene);

protected:
    BOOL OnInitDialog(HWND focus, LPARAM lp);
    LRESULT OnSize(UINT, WPARAM, LPARAM);
    void OnRotate();
    void OnMirror();

    EVENT_MAP_BEGIN()
    EVENT_NAME_COMMAND(L"btn_rotate", OnRotate)
    EVENT_NAME_COMMAND(L"btn_mirror", OnMirror)
    CHAIN_EVENT_MAP(SDlgBaseWnd)
    EVENT_MAP_END()

    BEGIN_MSG_MAP_EX(SDlgFlowDisplayer)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(WM_SIZE, OnSize)
    CHAIN_MSG_MAP(SDlgBaseWnd)
    END_MSG_MAP()

private:
    IRecTask* CurrentScene();
    void RefreshView();

    SViewMain* m_view;
    CModeList* m_modes = nullptr;
    CFileSetting* m_settings = nullptr;
    SWindow* m_btnRotate = nullptr;
    SWindow* m_btnMirror = nullptr;
};

}  // namespace SOUI
