#pragma once
// Progress bar and slider.
#include "platform/soui/SWindow.h"

namespace SOUI {

class EventSliderPos : public TplEventArgs<EVT_SLIDER_POS> {
public:
    using TplEventArgs::TplEventArgs;
    int nPos = 0;
};

class SProgress : public SWindow {
    SOUI_CLASS_NAME(SProgress, SWindow, L"progress")
public:
    SProgress();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Clamped to min..max.
    virtual BOOL SetValue(int value);
    int GetValue() const { return m_value; }
    void SetRange(int minV, int maxV);
    void GetRange(int* minV, int* maxV) const;
    BOOL IsVertical() const { return m_vertical; }

protected:
    void OnPaint(QPainter& p) override;
    CSize MeasureContent(int wHint, int hHint) override;
    double Fraction() const;
    int m_min = 0, m_max = 100, m_value = 0;
    bool m_vertical = false, m_showPercent = false;
    std::shared_ptr<ISkinObj> m_bkgnd, m_pos;
};

class SSliderBar : public SProgress {
    SOUI_CLASS_NAME(SSliderBar, SProgress, L"sliderbar")
public:
    enum { SC_RAIL = 1, SC_THUMB = 2 };
    SSliderBar();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Part rectangle in the element's own coordinates.
    CRect GetPartRect(int part) const;
    BOOL IsThumbDragging() const { return m_dragging; }

protected:
    void OnPaint(QPainter& p) override;
    CSize MeasureContent(int wHint, int hHint) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    CSize ThumbSize() const;
    int ValueAt(const QPoint& pt) const;
    void MoveTo(int value);
    std::shared_ptr<ISkinObj> m_thumb;
    bool m_thumbInRail = false, m_dragging = false;
    int m_dragOffset = 0;
};

}  // namespace SOUI
