#pragma once
// The settings applied to capture sources: click sound, the two audio
// devices, cursor, monitor compatibility and click highlight.
#include <cstdint>
#include <string>

struct CAudioDevSetting {
    int32_t enable = 1;                // a bit of "ui_audio"
    int32_t mute = 0;                  // memory only
    float volume = 1.0f;               // memory only
    std::wstring device = L"Default";  // device name; "Default" is the system's default
};

struct CSourceSetting {
    int32_t click_sound_enable = 0;
    float click_sound_volume = 1.0f;
    CAudioDevSetting microphone;
    CAudioDevSetting system;
    int32_t video_monitor_cursor = 1;
    int32_t compat_monitorCompatabe = 0;
    int32_t video_effect_open = 1;
    uint32_t video_effect_lcolor = 0x9F00FFFF;  // 0xAARRGGBB
    uint32_t video_effect_rcolor = 0x9FFFFF00;
};
