#pragma once
// The output page: folder, formats, quality, resolution, frame rate, sample
// rate and the two compatibility switches.
#include <map>
#include <string>
#include <vector>

#include "core/FormatInfo.h"
#include "core/QualityInfo.h"
#include "core/VideoResolution.h"
#include "uikit/SCtrlPart.h"

class CFileSetting;
class CAppParams;
namespace SOUI {
class SComboBoxEx;
}

class SPartOptionAppOutput : public SOUI::ISCtrlPartHandler {
public:
    SPartOptionAppOutput(SOUI::SHostWnd* host, SOUI::SCtrlPart* part);
    void OnInit() override;
    SOUI::LRESULT OnCopyData(SOUI::WPARAM, SOUI::LPARAM) override { return 1; }
    void UpdateControls();
    void UpdateHardcoreNote();

    // One CreateDirectory: no parents; an existing folder counts as made.
    static bool CreateFolderIfMissing(const std::wstring& path);

private:
    bool OnCheck(SOUI::EventArgs* e);
    bool OnOpenDir(SOUI::EventArgs* e);
    bool OnSelectDir(SOUI::EventArgs* e);
    bool OnComboChanged(SOUI::EventArgs* e);
    void OnAudioFormatChanged();
    void FillAudioQualities();

    SOUI::SWindow* m_editDir = nullptr;
    SOUI::SWindow* m_btnSelectDir = nullptr;
    SOUI::SWindow* m_btnOpenDir = nullptr;
    SOUI::SComboBoxEx* m_cbbFormatVideo = nullptr;
    SOUI::SComboBoxEx* m_cbbQualityVideo = nullptr;
    SOUI::SComboBoxEx* m_cbbResolution = nullptr;
    SOUI::SComboBoxEx* m_cbbFps = nullptr;
    SOUI::SWindow* m_chkMonitorCompatable = nullptr;
    SOUI::SWindow* m_chkHardcore = nullptr;
    SOUI::SComboBoxEx* m_cbbFormatAudio = nullptr;
    SOUI::SComboBoxEx* m_cbbSamplerate = nullptr;
    SOUI::SComboBoxEx* m_cbbQualityAudio = nullptr;
    SOUI::SComboBoxEx* m_cbbFmtImage = nullptr;

    CAppParams* m_params = nullptr;
    CFileSetting* m_setting = nullptr;
    std::vector<CFormatInfo> m_videoFormats, m_audioFormats, m_imageFormats;
    std::vector<CQualityInfo> m_qualities;
    std::map<int32_t, CVideoResolution> m_resolutions;
    std::map<int32_t, std::wstring> m_fpsList;
    int m_ready = 0;
};
