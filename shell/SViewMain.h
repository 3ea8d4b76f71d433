#pragma once
// What the main window shows: the caption, the record bar, the recording
// page (mode, audio, monitor and camera choices, option switches, the live
// preview) and the recorded-file page, and the one refresh that brings all
// of it in line with the current mode and the settings.
#include <memory>

#include "uikit/SDlgBaseWnd.h"

class CFileSetting;
class CModeList;
class IModeBuilder;
class SAnimateImgWndEx;

namespace SOUI {

class SComboBoxEx;
class SCtrlSwitch;
class SCtrlPart;
class SRealWndEx;
class STabCtrl;
class STimerWnd;
class SPartCaption;
class SPartBottom;
class SPartRecordBar;
class SCtrlWndicon;
class SDlgLoading;
class SDlgFlowDisplayer;

// Item data of the mode combo box (the mode tiles).
enum : int {
    kTileFullscreen = 50,
    kTileCrop = 51,
    kTileDshow = 52,
    kTileVarious = 53,
    kTileVoice = 54,
    kTileWindow = 55,
};

class SViewMain : public SDlgBaseWnd {
public:
    SViewMain();
    ~SViewMain() override;

    void InitView();
    void UpdateView(CModeList* modes, CFileSetting* setting);
    void SelectPage(int page);
    int GetPage() const { return m_page; }
    void UpdateRecordState(IModeBuilder* builder, CFileSetting* setting);
    void ShowLoading(const SStringW& text);
    void HideLoading();
    void SetDurationSeconds(int seconds);
    static bool SelectComboItemByData(SComboBoxEx* combo, intptr_t data);

    SPartCaption* GetCaption() const { return m_caption.get(); }
    SPartRecordBar* GetRecordBar() const { return m_recordBar.get(); }
    SDlgLoading* GetLoadingOverlay() const { return m_loading.get(); }
    SDlgFlowDisplayer* GetFlowDisplayer() const { return m_displayer.get(); }

    // The floating display is shown over the preview on the recording page
    // in the webcam mode while the window is shown.
    void UpdateDisplayerShown(bool windowShown);
    // The window-mode state of the view (timer 33).
    void UpdateWindowModeState(CModeList* modes);
    // While the elements still exist: the part handlers go first.
    void ReleaseParts();

protected:
    void FillModeCombo(CFileSetting* setting);
    void FillAudioCombo(CFileSetting* setting);
    void FillCameraCombos(CModeList* modes, IModeBuilder* builder);
    void FillResolutionCombo(CModeList* modes, IModeBuilder* builder);
    void FillMonitorCombo(CModeList* modes);

    STabCtrl* m_tabMain = nullptr;
    SWindow* m_btnPageNormal = nullptr;
    SWindow* m_btnPageFilelist = nullptr;
    SComboBoxEx* m_cbbMode = nullptr;
    SComboBoxEx* m_cbbAudioIn = nullptr;
    SWindow* m_winMonitor = nullptr;
    SComboBoxEx* m_cbbMonitor = nullptr;
    SWindow* m_wndMonitorPadding = nullptr;
    SWindow* m_winDshowNormal = nullptr;
    SComboBoxEx* m_cbbDshowNormal = nullptr;
    SWindow* m_winDshowMode = nullptr;
    SComboBoxEx* m_cbbDshowMode = nullptr;
    // Whether each camera list was last filled while the cameras were still
    // being listed (normal, mode). Its disabled state cannot tell: the record
    // state enables the mode's list whatever it holds.
    bool m_dshowFilledLoading[2] = {false, false};
    SComboBoxEx* m_cbbDshowResolution = nullptr;
    SWindow* m_btnCameraConfigure = nullptr;
    SWindow* m_wndOptionWindowMode = nullptr;
    SCtrlWndicon* m_iconWindow = nullptr;
    SWindow* m_txtWindowName = nullptr;
    SCtrlSwitch* m_sliderShowWtmark = nullptr;
    SCtrlSwitch* m_sliderShowOperate = nullptr;
    SCtrlSwitch* m_sliderSubsection = nullptr;
    SCtrlSwitch* m_sliderAutoStop = nullptr;
    SWindow* m_btnShowWtmark = nullptr;
    SWindow* m_btnShowOperate = nullptr;
    SWindow* m_btnSubsection = nullptr;
    SWindow* m_btnAutoStop = nullptr;
    SWindow* m_btnCreateTask = nullptr;
    SRealWndEx* m_mainOp = nullptr;
    ::SAnimateImgWndEx* m_animateTiming = nullptr;
    STimerWnd* m_twRecordDuration = nullptr;
    SWindow* m_lvFile = nullptr;
    SWindow* m_btnStart = nullptr;
    SCtrlPart* m_blodCaption = nullptr;
    SCtrlPart* m_blodRecordbar = nullptr;
    SCtrlPart* m_blodBottom = nullptr;
    // Over the whole window while a stopped recording is being finished.
    std::unique_ptr<SDlgLoading> m_loading;
    // The camera picture's rotate and mirror buttons over the preview.
    std::unique_ptr<SDlgFlowDisplayer> m_displayer;

    std::unique_ptr<SPartCaption> m_caption;
    std::unique_ptr<SPartBottom> m_bottom;
    std::unique_ptr<SPartRecordBar> m_recordBar;
    int m_page = 0;
    bool m_webcamMode = false;
    bool m_muteSwitches = false;
};

}  // namespace SOUI
