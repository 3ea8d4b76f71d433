#pragma once
// The paint tool's vertical tool bar, the one way the program reaches
// drawing: it owns the paint overlay, shows and hides it with itself and
// passes every tool choice to it. Its two pop-ups pick the pen colour and
// the pen (or text) size.
#include <memory>

#include "core/Singleton.h"
#include "dialogs/SDlgPaint.h"
#include "uikit/SDlgBaseWnd.h"
#include "uikit/SDlgHoverBase.h"

class SDlgPaintTool : public SOUI::SDlgBaseWnd, public CSingleton<SDlgPaintTool> {
public:
    ~SDlgPaintTool() override;

    // Creates the tool bar window hidden, owned by the overlay, top-most.
    void CreateHidden();
    // Show(show); with reset the board is cleared and its snapshots deleted.
    void ShowPaint(bool show, bool reset);
    void Show(bool show);
    bool IsShown() const;
    // The overlay onto a screen rectangle.
    void MoveTo(const SOUI::CRect& rect);
    void SetSizeIndex(int index);
    int GetSizeIndex() const { return m_sizeIndex; }
    void Refresh();
    // Places a pop-up left of the tool bar, bottoms aligned, top-most.
    void PlacePopup(SOUI::SHostWnd* popup);
    SDlgPaint* GetPaint() const { return m_paint.get(); }
    // Skin name of the size button for the current tool and size.
    SOUI::SStringW SizeSkin() const;
    // Style class of a size pop-up button for the current tool.
    SOUI::SStringW SizeClass(int index) const;

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgPaintTool)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_SYSCOMMAND(OnSysCommand)
    MSG_WM_CLOSE(OnClose)
    CHAIN_MSG_MAP(SOUI::SDlgBaseWnd)
    END_MSG_MAP()

    BOOL OnEvent(SOUI::EventArgs* e) override;
    // A click of a tool bar element (by name); what the event map calls.
    void OnToolClick(SOUI::SWindow* sender);

private:
    friend class CSingleton<SDlgPaintTool>;
    SDlgPaintTool();
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnSysCommand(SOUI::UINT sc, SOUI::CPoint pt);
    void OnClose();

    std::unique_ptr<SDlgPaint> m_paint;
    SOUI::SWindow* m_tools[6] = {};
    SOUI::SWindow* m_btnSize = nullptr;
    SOUI::SWindow* m_btnTransparent = nullptr;
    SOUI::SWindow* m_colorWell = nullptr;
    int m_sizeIndex = 0;
    int m_inited = 0;
};

// Posted by a pop-up to itself at initialisation: the modal run centres a
// dialog when it shows it, so the pop-up takes its place after that.
constexpr SOUI::UINT kPlaceMsg = 0x8001;

class SDlgSelectColors : public SDlgHoverBase {
public:
    explicit SDlgSelectColors(SDlgPaintTool* tool);
    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgSelectColors)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(kPlaceMsg, OnPlace)
    CHAIN_MSG_MAP(SDlgHoverBase)
    END_MSG_MAP()
    BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnPlace(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    SDlgPaintTool* m_tool;
};

class SDlgSelectSize : public SDlgHoverBase {
public:
    explicit SDlgSelectSize(SDlgPaintTool* tool);
    void UpdateButtons();
    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgSelectSize)
    MSG_WM_INITDIALOG(OnInitDialog)
    MESSAGE_HANDLER_EX(kPlaceMsg, OnPlace)
    CHAIN_MSG_MAP(SDlgHoverBase)
    END_MSG_MAP()
    BOOL OnEvent(SOUI::EventArgs* e) override;

private:
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    SOUI::LRESULT OnPlace(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    SDlgPaintTool* m_tool;
    SOUI::SWindow* m_buttons[3] = {};
};
