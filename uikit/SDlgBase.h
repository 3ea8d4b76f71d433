#pragma once
// Base of every modal dialog: registration with the modal-window stack, the
// dimming mask over the owner, the per-dialog theme style, the program's own
// tooltip and forwarding of messages to listener elements.
#include "uikit/DlgBaseCore.h"
#include "uikit/IDlgRecall.h"

#include <memory>

namespace SOUI {

// What an owner answers to message 0x497 about its visible shape.
struct DlgMaskInfo {
    int cornerX = -1;
    int cornerY = -1;
    bool hasMargins = false;
    int marginLeft = 0;
    int marginTop = 0;
    int marginRight = 0;
    int marginBottom = 0;
};
constexpr UINT WM_DLG_MASK_INFO = 0x497;

class SDlgBase : public SHostDialog, public IDlgRecall {
public:
    explicit SDlgBase(const SStringW& layout);
    // A dialog that follows another theme than the dialog theme.
    SDlgBase(const SStringW& layout, const SStringW& themeName);
    ~SDlgBase() override;

    // Runs the dialog modally over the owner; the result given to EndDialog.
    int DoModal(HWND owner = 0) override;
    void EndDialog(int result) override;
    // Over the stack's top owner (or the newest registered top window).
    virtual int DoModalOnTop();

    int CloseDialog() override;
    HWND GetHwnd() override { return m_hWnd; }

    BOOL InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) override;
    BOOL ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                              DWORD msgMapID = 0) override;

    void AddMsgListener(SWindow* element) { m_core.AddMsgListener(element); }
    SStylePool* GetDlgStylePool() const { return m_core.GetStylePool(); }
    const SStringW& GetThemeName() const { return m_core.GetThemeName(); }
    bool IsInModalLoop() const { return m_inModalLoop; }

    // The mask while one is shown (tests and derived dialogs look at it).
    SHostWnd* GetMask() const { return m_mask.get(); }
    // The owner's rectangle, grown as the owner's answer to 0x497 says (or
    // by 7 px for an owner that is not layered and did not answer).
    static CRect GetMaskRect(HWND owner, int& cornerX, int& cornerY);

    static constexpr uintptr_t kMaskTimer = 2022072717;
    static constexpr int kMaskGrowth = 7;

protected:
    // Centres the window on another window's screen rectangle.
    void CenterOnWindow(HWND other);
    void OnMaskTimer();

    ombrilo::uikit::DlgBaseCore m_core;
    std::shared_ptr<SHostWnd> m_mask;
    bool m_useMask = true;
    HWND m_maskOwner = 0;
    HWND m_modalOwner = 0;  // the owner given to DoModal
    bool m_inModalLoop = false;

private:
    bool ShowMask(HWND owner);
    void PlaceMask(const CRect& screenRect);
    void DropMask(bool ownerHadFocus);
    int RunOverMask();
};

}  // namespace SOUI
