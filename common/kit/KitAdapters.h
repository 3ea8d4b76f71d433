#pragma once
// The common library's window seams carried by the window kit: window
// messages through the kit's handle registry, text fitting measured with a
// kit element's own font, and the helpers that work on kit controls. Kept out of `common` itself (link `common_kit`),
// so that code without widgets does not pull the kit in.
#include "common/WindowHelpers.h"
#include "common/WndMessagePort.h"
#include "platform/soui/SouiTypes.h"

namespace SOUI {
class SWindow;
class SComboBox;
class SEdit;
class SPanel;

// Makes the first entry whose text equals text the current selection (no
// selection event, as when the program sets it). False for a missing combo
// box or when no entry matches; the selection then stays.
bool SelectComboItemByText(SComboBox* combo, const std::wstring& text);

// Scrolls a located list (the extended list view) so the item shows: to the
// item's top with alignTop, else just far enough that its bottom and the
// divider show. False for a missing list or a negative index.
bool EnsureListItemVisible(SPanel* list, int item, bool vertical, bool alignTop);

// Sets an edit's text (and tip) keeping its selection while it has the focus;
// an empty former selection at the start selects all of a new text.
void SetEditTextKeepSelection(SEdit* edit, const std::wstring& text);

// Registers target, through the element's host, for the element and every
// element below it: children in order, each with its own children first,
// the element itself last. The result of that last registration.
class IDropTarget;
BOOL RegisterDropTargetTree(SWindow* wnd, IDropTarget* target);

// Window subclassing has no form here: kit windows are Qt widgets, and a
// listener that wants another window's messages before and after it installs
// a Qt event filter on it, which several listeners can do at once.
}  // namespace SOUI

// Window messages over the kit's PostMessage, SendMessage and IsWindow.
// Handles are the kit's registry ids, which are never reused, so a message
// for a window that is gone fails instead of reaching a newer one.
class CKitWndMessagePort : public IWndMessagePort {
public:
    bool PostWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam) override;
    // From another thread it waits until the main thread has handled the
    // message; on the main thread it is a direct call.
    bool SendWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam, intptr_t* result) override;
    bool IsWndAlive(WndHandle wnd) override;
};

// Makes the kit's port the process-wide one. The hand-over message (0x7933)
// then travels as a kit message: install it only once the target window
// passes that message on to the hand-over dispatcher, as the program's
// window bases do.
void InstallKitWndMessagePort();

// Text fitting on a kit element: its own font, its client area less its
// padding, and the way the element lays its text out (one line, or wrapped
// when it is multi-line or word-wrapping).
class CSWindowTextFit : public ITextFitWindow {
public:
    explicit CSWindowTextFit(SOUI::SWindow* wnd) : m_wnd(wnd) {}

    // False without an element or without an application (no fonts then).
    bool CanMeasure() override;
    SysSize MeasureRun(const std::wstring& text) override;
    SysRect GetTextRect() override;
    // DT_ flags of the element's alignment and line mode.
    unsigned GetTextAlign() override;
    SysRect CalcTextRect(const std::wstring& text, const SysRect& rc, unsigned flags) override;

private:
    SOUI::SWindow* m_wnd;
};
