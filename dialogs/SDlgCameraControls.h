#pragma once
// The camera's own settings: a row for each control the device offers
// (a slider for numbers, a box for switches, a list for choices), applied
// to the device as they change. OK keeps them; Cancel and the close button
// put back what the device had when the dialog opened; "Defaults" sets the
// device's defaults.
#include <vector>

#include "engine/IRecSrcDevices.h"
#include "uikit/SDlgBase.h"

class SDlgCameraControls : public SOUI::SDlgBase {
public:
    explicit SDlgCameraControls(IRecSrcDShow* camera);

    const std::vector<CameraControl>& GetControls() const { return m_controls; }
    // The element that edits a control ("ctl_<id>"), null when not shown.
    SOUI::SWindow* FindControl(uint32_t id);

    SOUI::BOOL ProcessWindowMessage(SOUI::HWND hWnd, SOUI::UINT uMsg, SOUI::WPARAM wParam, SOUI::LPARAM lParam,
                                    SOUI::LRESULT& lResult, SOUI::DWORD msgMapID = 0) override;
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

    // A value as the device takes it: inside the range, on a step.
    static int Snap(const CameraControl& c, int value);

private:
    void OnInitDialog();
    void BuildRows();
    // Reads the device again: values and which controls it sets itself.
    void Refresh();
    void Apply(uint32_t id, int value);
    void Restore(bool defaults);

    IRecSrcDShow* m_camera;
    std::vector<CameraControl> m_controls;
    std::vector<CameraControl> m_opened;  // as the device had them at the start
    bool m_filling = false;
};
