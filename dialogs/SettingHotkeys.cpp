#include "dialogs/SettingHotkeys.h"

#include "core/FileSetting.h"
#include "platform/soui/SGlobalHotKey.h"

namespace ombrilo::dialogs {

static void Take(CHotkeyInfo& info, SOUI::HWND wnd) {
    if (!info.modifiers && !info.vk) {
        info.status = 100;
        return;
    }
    info.status = SOUI::RegisterHotKey(wnd, info.id, info.modifiers, info.vk) ? 0 : -1;
}

void SettingHotkeys::Register(CFileSetting& setting, SOUI::HWND wnd, bool on, int32_t lastId) {
    for (auto& [id, info] : setting.hotkeys) {
        SOUI::UnregisterHotKey(wnd, id);
        info->status = 100;
    }
    if (!on) return;
    for (auto& [id, info] : setting.hotkeys)
        if (id != lastId) Take(*info, wnd);
    if (CHotkeyInfo* last = setting.GetHotkey(lastId)) Take(*last, wnd);
}

}  // namespace ombrilo::dialogs
