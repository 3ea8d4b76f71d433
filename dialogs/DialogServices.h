#pragma once
// What the dialogs ask of the program around them: the recording modes, the
// global hot keys, the keystroke overlay and the option dialogs of other
// subsystems. The shell fills these at start-up; a missing one falls back to
// the plain behaviour noted beside it.
#include <cstdint>
#include <functional>

#include "platform/soui/SouiTypes.h"

class CModeList;

namespace ombrilo::dialogs {

struct DialogServices {
    // The recording modes; null leaves capture sources untouched.
    std::function<CModeList*()> modeList;
    // (false, 0) releases every hot key of the program; (true, id) takes every
    // hot key again with id last. Default: the settings' records grabbed on
    // hotkeyWindow (nothing while it is 0).
    std::function<void(bool on, int32_t lastId)> registerHotkeys;
    SOUI::HWND hotkeyWindow = 0;
    // Refuses a split together with an auto stop: resets *justTicked to 0 and
    // tells the user. Default: that rule without a message.
    std::function<void(int32_t* justTicked)> checkSplitAndStop;
    // The keystroke overlay's own switch; default: not shown, not kept.
    std::function<bool()> getKeyboardEnable;
    std::function<void(bool)> setKeyboardEnable;
    // The keystroke options and the watermark list; default: nothing opens.
    std::function<void()> showKeyboardOptions;
    std::function<void()> editWatermarks;

    static DialogServices& Get();

    CModeList* Modes() const { return modeList ? modeList() : nullptr; }
    // A recording is starting or running in the current mode.
    bool IsRecording() const;
    void RegisterHotkeys(bool on, int32_t lastId) const;
    void CheckSplitAndStop(int32_t* justTicked) const;
};

}  // namespace ombrilo::dialogs
