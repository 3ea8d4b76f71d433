#include "uikit/ModalWndStack.h"

#include "platform/soui/SFocus.h"
#include "platform/soui/SHostWnd.h"
#include "uikit/SDlgBase.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <algorithm>

using namespace SOUI;

namespace {
CModalWndStack*& TheStack() {
    static CModalWndStack* stack = nullptr;
    return stack;
}
bool ShownNormally(HWND h) { return h && IsWindowVisible(h) && !IsIconic(h); }
}  // namespace

CModalWndStack* CModalWndStack::Instance() {
    if (!TheStack()) TheStack() = new CModalWndStack();
    return TheStack();
}

void CModalWndStack::DestroyInstance() {
    delete TheStack();
    TheStack() = nullptr;
}

int CModalWndStack::Push(IDlgRecall* dlg) {
    if (dlg) m_dialogs.push_back(dlg);
    if (!m_dialogs.empty())
        for (HWND h : m_topWnds) EnableWindow(h, FALSE);
    return 101;
}

bool CModalWndStack::Contains(const IDlgRecall* dlg) const {
    return dlg && std::find(m_dialogs.begin(), m_dialogs.end(), dlg) != m_dialogs.end();
}

int CModalWndStack::Remove(IDlgRecall* dlg) {
    auto it = dlg ? std::find(m_dialogs.begin(), m_dialogs.end(), dlg) : m_dialogs.end();
    if (it == m_dialogs.end()) return 100;
    std::vector<IDlgRecall*> later(it + 1, m_dialogs.end());
    m_dialogs.erase(it, m_dialogs.end());
    // Their own ends come back here and find nothing to do.
    for (auto r = later.rbegin(); r != later.rend(); ++r)
        if (IsWindow((*r)->GetHwnd())) (*r)->CloseDialog();
    if (m_dialogs.empty())
        for (HWND h : m_topWnds) EnableWindow(h, TRUE);
    return 100;
}

int CModalWndStack::CloseAll() {
    size_t n = m_dialogs.size();
    if (n == 0) return 100;
    // Each end removes its dialog (and may take others with it).
    for (size_t i = n; i-- > 0;)
        if (i < m_dialogs.size()) m_dialogs[i]->CloseDialog();
    return 101;
}

void CModalWndStack::AddTopWnd(HWND wnd) {
    if (!wnd || std::find(m_topWnds.begin(), m_topWnds.end(), wnd) != m_topWnds.end()) return;
    m_topWnds.push_back(wnd);
    if (!m_dialogs.empty()) EnableWindow(wnd, FALSE);
}

void CModalWndStack::RemoveTopWnd(HWND wnd) {
    auto it = std::find(m_topWnds.begin(), m_topWnds.end(), wnd);
    if (it == m_topWnds.end()) return;
    EnableWindow(wnd, TRUE);
    m_topWnds.erase(it);
}

HWND CModalWndStack::GetTopOwner() const {
    for (auto r = m_dialogs.rbegin(); r != m_dialogs.rend(); ++r)
        if (HWND h = (*r)->GetHwnd(); ShownNormally(h)) return h;
    for (auto r = m_topWnds.rbegin(); r != m_topWnds.rend(); ++r)
        if (ShownNormally(*r)) return *r;
    return GetDesktopWindow();
}

void CModalWndStack::MakeDialogsTopmost() {
    for (auto r = m_dialogs.rbegin(); r != m_dialogs.rend(); ++r)
        if (HWND h = (*r)->GetHwnd())
            if (auto* host = dynamic_cast<SOUI::SHostWnd*>(SOUI::handles::Lookup(h)))
                host->ModifyExStyle(0, SOUI::WS_EX_TOPMOST);
}

void CModalWndStack::HandBack(HWND owner) {
    auto top = [](HWND h) -> QWidget* {
        auto* host = dynamic_cast<SOUI::SHostWnd*>(SOUI::handles::Lookup(h));
        QWidget* w = host ? host->GetHostWidget() : nullptr;
        return w ? w->window() : nullptr;
    };
    QWidget* newest = nullptr;
    for (IDlgRecall* d : m_dialogs) {
        HWND h = d->GetHwnd();
        if (!ShownNormally(h)) continue;
        if (auto* base = dynamic_cast<SOUI::SDlgBase*>(d); base && base->GetMask())
            if (QWidget* m = base->GetMask()->GetHostWidget(); m && m->isWindow() && m->isVisible()) m->raise();
        if (QWidget* w = top(h)) {
            w->raise();
            newest = w;
        }
    }
    if (!newest && ShownNormally(owner)) newest = top(owner);
    if (newest) {
        newest->raise();
        ActivateForInput(newest);
        // Some window managers hand the focus on when the closed window goes
        // (an override-redirect one too), after our request: asked again once
        // they are done, if the server's focus is elsewhere by then. Qt's
        // active window is no guide: it may never learn of a locked window
        // taking the focus.
        // Not when a dialog opened since is the newest on the stack: it has
        // the focus by right.
        QPointer<QWidget> keep(newest);
        for (int ms : {150, 500})
            QTimer::singleShot(ms, newest, [this, keep, top] {
                if (!keep || !keep->isVisible()) return;
                for (auto r = m_dialogs.rbegin(); r != m_dialogs.rend(); ++r)
                    if (HWND h = (*r)->GetHwnd(); ShownNormally(h)) {
                        if (top(h) != keep) return;
                        break;
                    }
                ActivateForInput(keep);
            });
    }
}
