#pragma once
// On/off switch ("switch"): a two-state progress bar. The background skin
// shows "off", the position skin "on", the thumb sits on the bottom edge at
// the left (off) or right (on). A press followed by a release anywhere
// toggles it and raises 17000 with the new state.
#include "platform/soui/SSlider.h"

namespace SOUI {

class SCtrlSwitch : public SProgress {
    SOUI_CLASS_NAME(SCtrlSwitch, SProgress, L"switch")
public:
    SCtrlSwitch();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // No event; the value stays within min..max.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_value == 1; }
    // 1 the right half, 2 the thumb, 0 and 3 the left half; else empty.
    CRect GetPartRect(int part) const;
    std::shared_ptr<ISkinObj> GetThumbSkin() const { return m_thumbSkin; }

protected:
    void OnInitFinished(const pugi::xml_node& node) override;
    void OnPaint(QPainter& p) override;
    CSize MeasureContent(int wHint, int hHint) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override {}
    void leaveEvent(QEvent* e) override {}

    std::shared_ptr<ISkinObj> m_thumbSkin;
    bool m_ownBkgnd = false, m_ownPos = false;
    bool m_pressed = false;
};

}  // namespace SOUI
