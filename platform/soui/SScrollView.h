#pragma once
// A view larger than the element, scrolled vertically (and horizontally when
// the view is wider). viewSize "w,h": a number, -1 to fit the children, -2
// to fill the element. Origin changes raise 10002.
#include "platform/soui/SWindow.h"

class QScrollBar;

namespace SOUI {

class EventScrollViewOriginChanged : public TplEventArgs<EVT_SCROLLVIEW_ORIGINCHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    CPoint ptOldOrigin, ptNewOrigin;
};

class SScrollView : public SWindow {
    SOUI_CLASS_NAME(SScrollView, SWindow, L"scrollview")
public:
    SScrollView();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    CPoint GetViewOrigin() const { return m_origin; }
    // Clamped to the scrollable range.
    void SetViewOrigin(CPoint pt);
    CSize GetViewSize() const { return m_view; }
    void UpdateChildrenPosition() override;

protected:
    void wheelEvent(QWheelEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    // Scrolls as little as brings w (inside the view) whole into sight.
    void ScrollIntoView(QWidget* w);
    CSize ComputeView(int clientW, int clientH);
    int m_viewW = SIZE_MATCH_PARENT, m_viewH = SIZE_WRAP_CONTENT;
    int m_step = 40;
    CSize m_view;
    CPoint m_origin;
    QScrollBar* m_vbar = nullptr;
    QScrollBar* m_hbar = nullptr;
    bool m_syncing = false;
};

}  // namespace SOUI
