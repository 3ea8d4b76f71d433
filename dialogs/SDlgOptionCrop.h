#pragma once
// The overlay on which the user draws the region that the "Custom" mode
// records: every monitor at once, the desktop frozen and dimmed under a
// selection frame, and a toolbar with size presets, width and height fields
// and a ratio lock. The region mode and the task dialog read the choice back
// after 101.
#include <map>

#include "dialogs/SDlgMagnifier.h"
#include "engine/EngineTypes.h"
#include "uikit/SDlgBase.h"

class IRecTask;
class IRecSrcMonitor;
struct CRegionChoice;

namespace SOUI {
class SCtrlSelectRectagle;
class SComboBoxEx;
class SEdit;
}  // namespace SOUI

class SDlgOptionCrop : public SOUI::SDlgBase {
public:
    // Preset keys beside the sizes ((height << 16) | width).
    static constexpr int kPresetCustom = -1;
    static constexpr int kPresetFitScreen = (32767 << 16) | 32767;
    // Edge codes of a typed side.
    enum : int { kEdgeNone = 0, kEdgeRight = 4, kEdgeBottom = 8 };

    // scene: the mode's scene whose monitor source and crop give the first
    // region; null for the whole of monitor 0.
    explicit SDlgOptionCrop(IRecTask* scene);
    ~SDlgOptionCrop() override;

    // Starts from a region on screen instead of the scene's (the task dialog
    // keeps its own); its monitor is the one that holds its centre.
    void SetInitialRegion(const SOUI::CRect& onScreen);
    // Opened from one of our dialogs: the overlay stays above that dialog
    // (the prompts' layer) instead of the overlays' layer below it.
    void SetAbovePrompts(bool above) { m_abovePrompts = above; }

    // Meaningful after 101.
    SOUI::CRect GetRegionOnMonitor() const;
    SOUI::CRect GetRegionOnScreen() const;
    int GetMonitorIndex() const { return m_monitorIndex; }
    // A monitor's desktop rectangle; empty for an index the table lacks.
    static SOUI::CRect GetMonitorRect(int index);
    // The four above as the region mode takes them.
    void GetChoice(CRegionChoice& choice) const;
    // The region in the dialog's (canvas) coordinates.
    SOUI::CRect GetRegion() const { return m_region; }
    static const std::map<int, SOUI::SStringW>& GetPresets() { return s_presets; }

    // The first region relative to a W x H monitor: the source's crop where
    // any side is cropped, else the monitor inset by a fifth; without a
    // monitor source the whole monitor.
    static SOUI::CRect InitialRegion(int monitorWidth, int monitorHeight, bool hasSource, const CRecRect& crop);
    static int SizeKey(int width, int height) { return (height << 16) | (width & 0xFFFF); }
    // Where the toolbar goes for a selection on a monitor: below the
    // selection's right edge, shifted inside the monitor, or inside the
    // selection above its lower edge where there is no room below.
    static SOUI::CRect PlaceToolbar(const SOUI::CRect& sel, const SOUI::CRect& monitor, const SOUI::CSize& toolbar,
                                    int gap);
    // A typed side: "-" and "." are dropped (a pasted "1-2.0" is 120); an
    // empty text is 0.
    static int ParseTypedSize(const SOUI::SStringW& text);

    // Applies a region (canvas coordinates) as the user's edits do; the
    // region the selection control accepted.
    SOUI::CRect ApplyRegion(const SOUI::CRect& rc, int edge);

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgOptionCrop)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(UM_PLACE, OnPlace)
    MSG_WM_CLOSE(OnClose)
    MESSAGE_HANDLER_EX(SOUI::WM_MOUSEMOVE, OnMouseMove)
    CHAIN_MSG_MAP(SOUI::SDlgBase)
    END_MSG_MAP()
    SOUI::BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    bool m_abovePrompts = false;
    enum : SOUI::UINT { UM_PLACE = 0x0400 + 0x2F1 };

    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnPlace(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    void OnClose() { EndDialog(102); }
    SOUI::LRESULT OnMouseMove(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    void PlaceOnDesktop();
    void PlaceToolbar();
    void SyncPresetCombo();
    void OnSizeTyped(SOUI::SEdit* edit);
    void OnPresetChosen();
    void OnRatioLock();

    static std::map<int, SOUI::SStringW> s_presets;
    static std::map<int, SOUI::CRect> s_screenMonitors;
    static std::map<int, SOUI::CRect> s_canvasMonitors;
    static SOUI::CRect s_bounds;

    IRecTask* m_scene = nullptr;
    IRecSrcMonitor* m_source = nullptr;
    SOUI::CRect m_region;
    int m_monitorIndex = 0;
    SOUI::SCtrlSelectRectagle* m_select = nullptr;
    SOUI::SWindow* m_toolbar = nullptr;
    SOUI::SComboBoxEx* m_presetCombo = nullptr;
    SOUI::SEdit* m_editWidth = nullptr;
    SOUI::SEdit* m_editHeight = nullptr;
    SOUI::SWindow* m_lockButton = nullptr;
    SOUI::SEdit* m_typing = nullptr;  // the edit whose change is being applied
    int m_typedValue = 0;
    SDlgMagnifier m_magnifier;
};

namespace ombrilo::dialogs {
// The region dialog, modal over owner: 101 with the choice filled, 102
// cancelled, 100 closed by the modal stack.
int RunRegionDialog(IRecTask* scene, CRegionChoice& choice, SOUI::HWND owner = 0);
// The same, starting from a region on screen.
int RunRegionDialogAt(const SOUI::CRect& onScreen, CRegionChoice& choice, SOUI::HWND owner);
}  // namespace ombrilo::dialogs
