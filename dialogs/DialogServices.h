#pragma once
// What the dialogs need from windows and services outside the business
// object: the keystroke overlay's own switch, pages of the maker's site and
// the scheduled-recording failure log. The shell and the scheduler fill
// these; a missing one falls back to the plain behaviour noted beside it.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/soui/SouiTypes.h"

class IRecTask;

namespace SOUI {
class SMcAdapterBaseEx;
class SRealWnd;
}  // namespace SOUI

namespace ombrilo::dialogs {

struct DialogServices {
    // The keystroke overlay's own switch; default: not shown, not kept.
    std::function<bool()> getKeyboardEnable;
    std::function<void(bool)> setKeyboardEnable;
    // Opens a page of the maker's site by its path ("/support/310.html"); the
    // site's address belongs to the web layer. Default: nothing opens.
    std::function<void(const std::wstring& path)> openSitePage;
    // The failure log's text written in this run; default: none.
    std::function<std::wstring()> timerLogLastText;
    // The scheduled-task page of the recording-task options: the task list's
    // adapter (kept by the scheduler, which the dialogs may not include) and
    // the task dialog run modally over an owner. Default: the page's list
    // stays empty and its add button does nothing.
    std::function<SOUI::SMcAdapterBaseEx*()> timerTaskAdapter;
    std::function<void(SOUI::HWND owner)> createTimerTask;
    // Shows a scene (null: none) on a layout's "obsPlayer" real window over
    // a background colour (0xAARRGGBB), for the handler the shell installs.
    // Default: the recording modes' scene player, when their handler is the
    // installed one; else nothing is shown.
    std::function<void(SOUI::SRealWnd* player, IRecTask* scene, uint32_t background)> showScene;

    static DialogServices& Get();

    // A recording is starting or running in the current mode.
    static bool IsRecording();
};

}  // namespace ombrilo::dialogs
