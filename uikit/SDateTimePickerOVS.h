#pragma once
// Date-and-time field ("dateTimePickerovs"): "2024-05-17 08:30:00", one
// section (year .. second) selected by mouse or arrow keys and changed by
// digits, arrows or the wheel, and a drop-down month calendar behind the
// button at its right end. Only a day picked in the calendar (or the
// calendar's month changing) raises 20003.
#include "common/TimeFormat.h"
#include "platform/soui/SDropDownWnd.h"
#include "platform/soui/SWindow.h"

#include <pugixml.hpp>

namespace SOUI {

class SCalendarExOVS;

enum : int { EVT_DATETIME_CHANGED = 20003 };

class EventDateTimeChanged : public TplEventArgs<EVT_DATETIME_CHANGED> {
public:
    using TplEventArgs::TplEventArgs;
    static const wchar_t* GetName() { return L"on_datetime_changed"; }
    SYSTEMTIME newTime;
};

class SDateTimePickerOVS : public SWindow, public ISDropDownOwner {
    SOUI_CLASS_NAME(SDateTimePickerOVS, SWindow, L"dateTimePickerovs")
public:
    enum Section { kNone = 0, kYear, kMonth, kDay, kHour, kMinute, kSecond };
    // Years a typed or stepped value may take; outside them a task's date
    // would be meaningless.
    static constexpr int kMinYear = 1970;
    static constexpr int kMaxYear = 9999;

    SDateTimePickerOVS();
    ~SDateTimePickerOVS() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;
    SStringW GetWindowText(BOOL bRawText = FALSE) const override;

    void GetTime(SYSTEMTIME& out) const { out = m_time; }
    void SetTime(const SYSTEMTIME& t);
    int GetSelSection() const { return m_selSection; }
    void SetSelSection(int s);
    int GetTyped() const { return m_typed; }
    // x from the left of the text rectangle.
    int HitTestSection(int x) const;
    // Drop square and the button picture inside it, element coordinates.
    void GetButtonRects(CRect* square, CRect* image) const;
    CRect CalcDropRect() const;
    SStringW FormatSection(int section) const;
    void StepSection(bool up);
    void TypeDigit(int digit);
    bool IsDropDownOpen() const { return m_dropDown != nullptr; }
    SDropDownWnd* GetDropDown() const { return m_dropDown; }
    SCalendarExOVS* GetCalendar() const { return m_calendar; }
    int GetButtonState() const { return m_btnState; }
    void CloseDropDown();
    void OnDestroy() override;

    // ISDropDownOwner
    SWindow* GetDropDownOwner() override { return this; }
    void OnCreateDropDown(SDropDownWnd* dropDown) override;
    void OnDestroyDropDown(SDropDownWnd* dropDown) override;

protected:
    void OnPaint(QPainter& p) override;
    void DrawSection(QPainter& p, int section, const QRect& cell);
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    bool OnCalendarChanged(EventArgs* e);
    bool OnCalendarCmd(EventArgs* e);
    void EnsureMetrics() const;
    QRect TextRect() const;
    void ClampDay();

    int m_btnState = 0;
    std::shared_ptr<ISkinObj> m_btnSkin, m_borderSkin;
    SDropDownWnd* m_dropDown = nullptr;
    int m_selSection = kNone;
    mutable int m_digitW = 0, m_digitH = 0, m_sepW = 0;
    COLORREF m_crSelBg = 0xFFD77800;
    COLORREF m_crSelText = 0xFFFFFFFF;
    SYSTEMTIME m_time;
    int m_dropWidth = 220;
    bool m_timeEnable = true;
    SCalendarExOVS* m_calendar = nullptr;
    int m_typed = 0;
    pugi::xml_document m_dropStyle;
};

}  // namespace SOUI
