#pragma once
// An element with its own scroll bars: the owner sets the ranges, the panel
// keeps the positions and turns bar drags, line steps and the wheel into
// OnScroll calls, which derived lists override to move their content.
#include "platform/soui/SWindow.h"

class QScrollBar;

namespace SOUI {

enum : UINT {
    SB_LINEUP = 0,
    SB_LINEDOWN = 1,
    SB_PAGEUP = 2,
    SB_PAGEDOWN = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_BOTTOM = 7,
};

struct SCROLLINFO {
    int nMin = 0, nMax = 0;  // content extent: nMax - nMin + 1 pixels
    int nPage = 0;
    int nPos = 0;
};

// The kit's thin scroll bar (no arrows, a rounded grey thumb).
QScrollBar* CreateKitScrollBar(Qt::Orientation orientation, QWidget* parent);

class SPanel : public SWindow {
    SOUI_CLASS_NAME(SPanel, SWindow, L"panel")
public:
    SPanel();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;

    void ShowScrollBar(BOOL bVertical, BOOL bShow);
    BOOL HasScrollBar(BOOL bVertical) const;
    // Range, page and position of one bar; the position is kept within range.
    void SetScrollInfo(BOOL bVertical, const SCROLLINFO& si);
    const SCROLLINFO& GetScrollInfo(BOOL bVertical) const { return bVertical ? m_siVer : m_siHor; }
    int GetScrollPos(BOOL bVertical) const { return GetScrollInfo(bVertical).nPos; }
    // Sets the position without calling OnScroll.
    void SetScrollPos(BOOL bVertical, int nPos, BOOL bRedraw = TRUE);
    int GetSbWidth() const { return m_sbWidth; }
    // The client area less the bars that are shown.
    CRect GetViewRect() const;
    // Scrolls by code (SB_*); nPos counts for SB_THUMBTRACK/SB_THUMBPOSITION.
    // True when the position changed.
    virtual BOOL OnScroll(BOOL bVertical, UINT uCode, int nPos);
    virtual int GetScrollLineSize(BOOL bVertical) { return m_scrollStep; }

protected:
    // Places the bars over the element's right and bottom edges.
    void LayoutScrollBars();
    void resizeEvent(QResizeEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void SyncBar(BOOL bVertical);

    SCROLLINFO m_siVer, m_siHor;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    int m_sbWidth = 10;
    int m_scrollStep = 10;
    bool m_syncing = false;
};

}  // namespace SOUI
