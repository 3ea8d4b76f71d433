#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "platform/soui/SHostWnd.h"

namespace SOUI {

SHostDialog::~SHostDialog() {
    if (m_loop) m_loop->exit(m_result);
}

int SHostDialog::DoModal(HWND owner) {
    if (owner == GetDesktopWindow()) owner = 0;
    m_ended = false;
    m_result = 0;
    if (!m_hWnd && !Create(owner, 0, 0, 0, 0, 0, 0)) return -1;
    ::SOUI::SendMessage(m_hWnd, WM_INITDIALOG, 0, 0);
    auto* oh = dynamic_cast<SHostWnd*>(handles::Lookup(owner));
    QPointer<QWidget> ow = oh && oh->GetHostWidget() ? oh->GetHostWidget()->window() : nullptr;
    int r = m_result;
    if (!m_ended && m_hWnd) {
        CenterWindow(owner);
        ShowWindow(SW_SHOW);
        // A modal dialog is where the user works now: on top, with the keyboard.
        SetForegroundWindow();
        bool ownerWasEnabled = ow && ow->isEnabled();
        if (ow) ow->setEnabled(false);
        QEventLoop loop;
        m_loop = &loop;
        r = loop.exec();
        m_loop = nullptr;
        if (ow) {
            ow->setEnabled(ownerWasEnabled);
            ow->activateWindow();
            ow->raise();
        }
    }
    DestroyWindow();
    return r;
}

void SHostDialog::EndDialog(int code) {
    m_result = code;
    m_ended = true;
    if (m_loop)
        m_loop->exit(code);
    else
        ShowWindow(SW_HIDE);
}

LRESULT SHostDialog::DefWindowProc(UINT msg, WPARAM wp, LPARAM lp) {
    // Closing a dialog means "closed" (8), whatever the caller waits for.
    if (msg == WM_CLOSE) {
        EndDialog(IDCLOSE);
        return 0;
    }
    if (msg == WM_DESTROY && m_loop) m_loop->exit(m_result);
    return SHostWnd::DefWindowProc(msg, wp, lp);
}

BOOL SHostDialog::OnDefaultEvent(EventArgs* e) {
    if (e->GetID() == EVT_CMD && (e->idFrom == IDOK || e->idFrom == IDCANCEL)) {
        EndDialog(e->idFrom);
        return TRUE;
    }
    return FALSE;
}

}  // namespace SOUI
