#pragma once
// The settings store's hot-key records grabbed on one window: each record's
// status tells whether its key could be taken.
#include <cstdint>

#include "platform/soui/SouiTypes.h"

class CFileSetting;

namespace ombrilo::dialogs {

class SettingHotkeys {
public:
    // on false: every record is released (status 100). on true: every record
    // is released and taken again in id order, lastId last, so that a key
    // two records share fails for lastId. A record without key stays 100.
    static void Register(CFileSetting& setting, SOUI::HWND wnd, bool on, int32_t lastId);
};

}  // namespace ombrilo::dialogs
