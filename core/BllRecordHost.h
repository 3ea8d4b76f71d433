#pragma once
// The core's side of the modes' recording road: the settings a start reads,
// the source configuration, and the windows and lists that follow the
// output's events, all through the business object.
#include "modes/ModeRecordHost.h"

class CBllMain;
class CFileSetting;

namespace ombrilo::core {

// The values of the settings store that a recording start reads.
CModeRecordSettings ResolveRecordSettings(const CFileSetting& setting);

class CBllRecordHost : public IModeRecordHost {
public:
    explicit CBllRecordHost(CBllMain* bll) : m_bll(bll) {}
    ~CBllRecordHost() override;

    CModeRecordSettings GetRecordSettings() override;
    int ConfigureSource(IRecSrc* source) override;
    int ShowTip(const std::wstring& title, const std::wstring& line, const std::wstring& ok,
                const std::wstring& cancel) override;
    void MinimizeMainWindow() override;
    void ShowSaving(const std::wstring& text) override;
    void UpdateFlow(bool show, bool force) override;
    bool RunCountdown(SOUI::HWND owner, int monitor) override;
    int RunWindowTip() override;
    void ShowMainWindow(bool show) override;
    int RunRegionDialog(IRecTask* scene, CRegionChoice& choice) override;
    SOUI::HWND ShowRegionFrame(bool show, int monitor, const CRecRect& insets) override;
    int RunWindowPicker(IRecTask* scene, CWindowInfo& chosen) override;
    SOUI::HWND WatchWindow(bool start, IRecSrcWindow* source) override;
    void Flash(const CRecRect& area) override;
    int SwitchPaintTool(const CRecRect& monitor, const CRecRect& capture) override;
    SOUI::HWND ShowCameraWindow(bool show, IRecTask* scene) override;
    void UpdateModeUI() override;
    void OnRecordError(const std::wstring& text) override;
    void AddRecordedFile(const CRecordedFileInfo& file) override;
    void OnRecordEnded(IRecOutput* output) override;

private:
    CBllMain* m_bll;
};

}  // namespace ombrilo::core
