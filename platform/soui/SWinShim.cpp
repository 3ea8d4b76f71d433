#include "platform/soui/SHostWnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QWindow>

namespace SOUI {

SHostWnd* HostFromHandle(HWND h) { return dynamic_cast<SHostWnd*>(handles::Lookup(h)); }

BOOL ShowWindow(HWND h, int cmd) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->ShowWindow(cmd) : FALSE;
}
BOOL IsWindowVisible(HWND h) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->IsWindowVisible() : FALSE;
}
BOOL IsIconic(HWND h) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->IsIconic() : FALSE;
}
BOOL IsWindowEnabled(HWND h) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->IsWindowEnabled() : FALSE;
}
BOOL GetWindowRect(HWND h, RECT* rc) {
    if (!rc) return FALSE;
    if (h == GetDesktopWindow()) {
        QScreen* s = QGuiApplication::primaryScreen();
        if (!s) return FALSE;
        QRect g = s->geometry();
        *rc = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
        return TRUE;
    }
    SHostWnd* w = HostFromHandle(h);
    if (!w) return FALSE;
    *rc = w->GetWindowRect();
    return TRUE;
}
BOOL GetClientRect(HWND h, RECT* rc) {
    if (!rc) return FALSE;
    if (h == GetDesktopWindow()) {
        if (!GetWindowRect(h, rc)) return FALSE;
        *rc = RECT{0, 0, rc->right - rc->left, rc->bottom - rc->top};
        return TRUE;
    }
    SHostWnd* w = HostFromHandle(h);
    if (!w) return FALSE;
    *rc = w->GetClientRect();
    return TRUE;
}
BOOL MoveWindow(HWND h, int x, int y, int wd, int hgt, BOOL repaint) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->MoveWindow(x, y, wd, hgt, repaint) : FALSE;
}
BOOL SetWindowPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->SetWindowPos(after, x, y, cx, cy, flags) : FALSE;
}
BOOL EnableWindow(HWND h, BOOL enable) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->EnableWindow(enable) : FALSE;
}
BOOL DestroyWindow(HWND h) {
    SHostWnd* w = HostFromHandle(h);
    return w ? w->DestroyWindow() : FALSE;
}
BOOL SetForegroundWindow(HWND h) {
    SHostWnd* w = HostFromHandle(h);
    if (!w) return FALSE;
    w->SetForegroundWindow();
    return TRUE;
}
BOOL SetWindowText(HWND h, const wchar_t* text) {
    SHostWnd* w = HostFromHandle(h);
    if (!w) return FALSE;
    w->SetWindowText(text ? text : L"");
    return TRUE;
}

BOOL GetCursorPos(POINT* pt) {
    if (!pt) return FALSE;
    QPoint p = QCursor::pos();
    pt->x = p.x(), pt->y = p.y();
    return TRUE;
}

int16_t GetKeyState(int vk) {
    bool down = false;
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    switch (vk) {
        case VK_LBUTTON: down = b & Qt::LeftButton; break;
        case VK_RBUTTON: down = b & Qt::RightButton; break;
        case VK_MBUTTON: down = b & Qt::MiddleButton; break;
        case VK_SHIFT: down = m & Qt::ShiftModifier; break;
        case VK_CONTROL: down = m & Qt::ControlModifier; break;
        case VK_MENU: down = m & Qt::AltModifier; break;
    }
    return down ? int16_t(0x8000) : 0;
}

HCURSOR LoadCursor(void*, int id) { return HCURSOR(id); }

HCURSOR SetCursor(HCURSOR cursor) {
    Qt::CursorShape shape = Qt::ArrowCursor;
    switch (int(cursor)) {
        case IDC_IBEAM: shape = Qt::IBeamCursor; break;
        case IDC_WAIT: shape = Qt::WaitCursor; break;
        case IDC_CROSS: shape = Qt::CrossCursor; break;
        case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
        case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
        case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
        case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
        case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
        case IDC_HAND: shape = Qt::PointingHandCursor; break;
        case IDC_HELP: shape = Qt::WhatsThisCursor; break;
    }
    static HCURSOR last = IDC_ARROW;
    HCURSOR prev = last;
    last = cursor;
    if (QWidget* w = QApplication::widgetAt(QCursor::pos())) w->setCursor(shape);
    return prev;
}

int MessageBox(HWND owner, const wchar_t* text, const wchar_t* caption, UINT type) {
    QMessageBox box;
    box.setText(ToQString(std::wstring(text ? text : L"")));
    box.setWindowTitle(ToQString(std::wstring(caption ? caption : L"")));
    UINT icon = type & 0xF0;
    box.setIcon(icon == MB_ICONERROR         ? QMessageBox::Critical
                : icon == MB_ICONQUESTION    ? QMessageBox::Question
                : icon == MB_ICONWARNING     ? QMessageBox::Warning
                : icon == MB_ICONINFORMATION ? QMessageBox::Information
                                             : QMessageBox::NoIcon);
    UINT kind = type & 0xF;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    if (kind == MB_OKCANCEL)
        buttons = QMessageBox::Ok | QMessageBox::Cancel;
    else if (kind == MB_YESNO)
        buttons = QMessageBox::Yes | QMessageBox::No;
    else if (kind == MB_YESNOCANCEL)
        buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    box.setStandardButtons(buttons);
    if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.setWindowModality(Qt::NonModal);
    if (SHostWnd* o = HostFromHandle(owner)) {
        box.winId();
        QWidget* ow = o->GetHostWidget();
        if (ow && ow->window()->windowHandle() && box.windowHandle())
            box.windowHandle()->setTransientParent(ow->window()->windowHandle());
    }
    int result = kind == MB_OK ? IDOK : IDCANCEL;
    QEventLoop loop;
    QObject::connect(&box, &QMessageBox::buttonClicked, &loop, [&](QAbstractButton* b) {
        switch (box.standardButton(b)) {
            case QMessageBox::Ok: result = IDOK; break;
            case QMessageBox::Yes: result = IDYES; break;
            case QMessageBox::No: result = IDNO; break;
            default: result = IDCANCEL; break;
        }
    });
    QObject::connect(&box, &QDialog::finished, &loop, [&loop] { loop.quit(); });
    box.show();
    loop.exec();
    return result;
}

}  // namespace SOUI
