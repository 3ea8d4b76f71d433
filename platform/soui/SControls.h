#pragma once
// The kit's standard controls that the layouts use.
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SWindow.h"

#include <QImage>

namespace SOUI {

class SApplication;

// Dragging it moves the host; a double click maximises or restores a
// resizable host.
class SCaption : public SWindow {
    SOUI_CLASS_NAME(SCaption, SWindow, L"caption")
protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    bool m_dragging = false;
};

// Labels take no mouse input by default (a press on one lands on its parent).
class SStatic : public SWindow {
    SOUI_CLASS_NAME(SStatic, SWindow, L"text")
public:
    SStatic();
};

class SLink : public SStatic {
    SOUI_CLASS_NAME(SLink, SStatic, L"link")
public:
    SLink();

protected:
    void DrawText(QPainter& p, const QRect& rc) override;
};

// A button's accel key clicks it (event 10000) while its host has focus.
class SButton : public SWindow, public IAcceleratorTarget {
    SOUI_CLASS_NAME(SButton, SWindow, L"button")
public:
    SButton();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    const SStringW& GetAccel() const { return m_accel; }
    bool OnAcceleratorPressed(const SAccelerator& acc) override;
    void OnDestroy() override;

protected:
    void OnPaint(QPainter& p) override;
    SStringW m_accel;
};

class SImageButton : public SButton {
    SOUI_CLASS_NAME(SImageButton, SButton, L"imgbtn")
public:
    SImageButton();
};

class SImageWnd : public SWindow {
    SOUI_CLASS_NAME(SImageWnd, SWindow, L"img")
public:
    SImageWnd();
};

// Shows an icon resource at a size: src="ICON_LOGO:29".
class SIconWnd : public SWindow {
    SOUI_CLASS_NAME(SIconWnd, SWindow, L"icon")
public:
    SIconWnd();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    const QImage& GetIcon() const { return m_icon; }

protected:
    void OnPaint(QPainter& p) override;
    CSize MeasureContent(int wHint, int hHint) override;
    QImage m_icon;
};

class SCheckBox : public SWindow {
    SOUI_CLASS_NAME(SCheckBox, SWindow, L"check")
public:
    SCheckBox();

protected:
    void OnClick() override;
    void OnPaint(QPainter& p) override;
    CSize MeasureContent(int wHint, int hHint) override;
    QRect BoxRect() const;
};

// Radios under one parent form a group.
class SRadioBox : public SCheckBox {
    SOUI_CLASS_NAME(SRadioBox, SCheckBox, L"radio")
public:
    SRadioBox();

protected:
    void OnClick() override;
};

// Hosts a real (native) child window supplied by the application's
// real-window handler.
class SRealWnd : public SWindow {
    SOUI_CLASS_NAME(SRealWnd, SWindow, L"realwnd")
public:
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    const SStringW& GetWndClass() const { return m_wndClass; }
    const SStringW& GetWndName() const { return m_wndName; }
    HWND GetRealHwnd() const { return m_realHwnd; }
    void* GetData() const { return m_data; }
    void SetData(void* d) { m_data = d; }
    void OnDestroy() override;

protected:
    void OnInitFinished(const pugi::xml_node& node) override;
    void resizeEvent(QResizeEvent* e) override;
    void OnPaint(QPainter&) override {}
    void KeepChildInPlace();
    SStringW m_wndClass, m_wndName;
    HWND m_realHwnd = 0;
    void* m_data = nullptr;
};

// Registers the controls above (done by SApplication).
void RegisterKitControls(SApplication& app);

}  // namespace SOUI
