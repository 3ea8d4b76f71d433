#include <QEventLoop>
#include <QPointer>
#include <QWidget>

#include "platform/soui/HostWidget.h"
#include "platform/soui/SFocus.h"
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
        ActivateForInput(GetHostWidget());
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

bool HandleDialogKey(SHostWnd* host, int key, int modifiers) {
    auto* dlg = dynamic_cast<SHostDialog*>(host);
    if (!dlg || !dlg->IsModal() || (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    // A button that the user could click now.
    auto usable = [dlg](int id) {
        SWindow* w = dlg->FindChildByID(id);
        return w && w->IsVisible(TRUE) && !w->IsDisabled(TRUE) ? w : nullptr;
    };
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (SWindow* ok = usable(IDOK)) return ok->FireCommand() != FALSE;
        return false;
    }
    if (key == Qt::Key_Escape) {
        if (SWindow* cancel = usable(IDCANCEL)) return cancel->FireCommand() != FALSE;
        // As the window's close button: each dialog ends its own way.
        ::SOUI::SendMessage(dlg->m_hWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    return false;
}

BOOL SHostDialog::OnDefaultEvent(EventArgs* e) {
    if (e->GetID() == EVT_CMD && (e->idFrom == IDOK || e->idFrom == IDCANCEL)) {
        EndDialog(e->idFrom);
        return TRUE;
    }
    return FALSE;
}

}  // namespace SOUI
