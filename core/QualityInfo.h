#pragma once
// One video quality preset of the quality catalogue.
#include <cstdint>

#include "platform/soui/SString.h"

struct CQualityInfo {
    int32_t id = 0;
    SOUI::SStringW key;    // stored in "setting.ini"
    SOUI::SStringW label;  // translated when the catalogue is built
    SOUI::SStringW eventName;
    int32_t level = 0;  // 1 lowest .. 5 highest; 0 for the empty record
};
