#pragma once
// The window of the "Webcam" mode while it records: the live picture of the
// mode's scene, the file size against the free space of its disk, the time,
// pause/resume and stop, and the two volume pop-ups. The mode shows it when
// its recording starts and closes it when it stops.
#include "uikit/SDlgBaseWnd.h"

class CBllMain;
class CFileSetting;
class IModeBuilder;
class IRecTask;

class SDlgDShow : public SOUI::SDlgBaseWnd {
public:
    enum : char { kTimerUpdate = 100 };

    SDlgDShow();
    ~SDlgDShow() override;

    // The window without owner, initialised, hidden.
    SOUI::BOOL CreateHidden();
    void ShowPreview(bool show);
    void SetScene(IRecTask* scene);
    // Update of the record buttons, size and time from the output.
    void UpdateState();
    void UpdateAudioButtons();

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    void OnInitDialog();
    void OnStartPause();
    void OnVolume(SOUI::SWindow* button);
    std::wstring HotkeyText(int id) const;

    IModeBuilder* m_builder = nullptr;
    CBllMain* m_bll = nullptr;
    CFileSetting* m_setting = nullptr;
    SOUI::SWindow* m_player = nullptr;
    SOUI::SWindow* m_txtFileSize = nullptr;
    SOUI::SWindow* m_txtDuration = nullptr;
    SOUI::SWindow* m_btnStart = nullptr;
    SOUI::SWindow* m_btnStop = nullptr;
    SOUI::SWindow* m_btnMicrophone = nullptr;
    SOUI::SWindow* m_btnSystem = nullptr;
    bool m_initialised = false;
};
