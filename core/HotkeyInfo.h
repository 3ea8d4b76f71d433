#pragma once
// One global hot key of the settings store. Modifier and key numbers are the
// stored (Windows) ones: 1 Alt, 2 Ctrl, 4 Shift, virtual-key codes; they are
// translated only when the key is grabbed.
#include <cstdint>

#include "platform/soui/SString.h"

struct CHotkeyInfo {
    int32_t status = 100;  // 100 not registered, 0 registered, -1 registration failed
    uint16_t id = 0;
    uint16_t modifiers = 0;
    uint16_t vk = 0;
    SOUI::SStringW describe;  // e.g. "ctrl + R", stored as it is
};
