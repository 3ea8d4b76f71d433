#pragma once
// The open modal dialogs (oldest first) and the long-lived top-level windows
// that are locked while any of them is open. Main thread only.
#include "uikit/IDlgRecall.h"

#include <vector>

class CModalWndStack {
public:
    // Created empty on first use; DestroyInstance at shut-down.
    static CModalWndStack* Instance();
    static void DestroyInstance();

    // Appends a non-null dialog and locks the top windows; 101.
    int Push(IDlgRecall* dlg);
    // Takes the dialog and every later one off, closing the later ones newest
    // first; unlocks the top windows when none is left. 100.
    int Remove(IDlgRecall* dlg);
    // Closes every open dialog, newest first: 100 when none was open, else 101.
    int CloseAll();
    bool IsEmpty() const { return m_dialogs.empty(); }
    bool Contains(const IDlgRecall* dlg) const;

    void AddTopWnd(SOUI::HWND wnd);
    void RemoveTopWnd(SOUI::HWND wnd);
    const std::vector<SOUI::HWND>& GetTopWnds() const { return m_topWnds; }

    // The newest visible, not minimised dialog, else the newest such top
    // window, else the desktop.
    SOUI::HWND GetTopOwner() const;
    // Every open dialog, newest first, is kept above other windows.
    void MakeDialogsTopmost();
    // After a modal run over owner has ended: the dialogs still open are
    // raised in their order (each above its mask) and the newest gets the
    // keyboard; with none left, the owner does, when it is shown. Left to
    // itself the window manager hands the focus to whatever it likes, and a
    // window below the dialog that locks it would keep it.
    void HandBack(SOUI::HWND owner);

private:
    std::vector<IDlgRecall*> m_dialogs;
    std::vector<SOUI::HWND> m_topWnds;
};
