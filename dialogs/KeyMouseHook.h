#pragma once
// Watches key presses and left/right clicks anywhere on the screen for the
// keystroke overlay and turns them into lines of the tip queue. It runs
// only while the overlay is on, and the queue is emptied whenever it starts
// or stops, so nothing typed while the overlay was off (a password, say)
// is ever shown or recorded.
#include <string>
#include <vector>

#include "dialogs/KeyMouseTipQueue.h"
#include "platform/x11/ClickListener.h"

class CKeyMouseHook {
public:
    static CKeyMouseHook* Instance();
    // Stops the watch and deletes the singleton.
    static void Release();

    // True starts the watch when it is not running, false stops it (joined);
    // both empty the queue when they change something. Returns `enable`.
    bool Enable(bool enable);
    bool IsEnabled() const { return m_listener.running(); }

    void SetMaxLineChars(int count) { CKeyMouseTipQueue::Global().SetMaxLineChars(count); }
    void SetMaxLines(int count) { CKeyMouseTipQueue::Global().SetMaxLines(count); }
    void FadeTips(float step) { CKeyMouseTipQueue::Global().FadeTips(step); }
    void GetTips(std::vector<CKeyMouseTip>& tips) { CKeyMouseTipQueue::Global().GetTips(tips); }

    // One observed event, as the watch thread delivers it: key presses and
    // releases keep the modifier state, presses and clicks add lines.
    void OnInput(const ombrilo::x11::Click& event);

private:
    CKeyMouseHook() = default;
    ~CKeyMouseHook();

    ombrilo::x11::ClickListener m_listener;
    int m_heldModifiers = 0;  // left/right Shift, Ctrl, Alt bits; watch thread only
};
