#pragma once
// The settings store over "setting.ini" (sections main, param, hotkey,
// window, compat). Loaded once when built; written only on Save. Readers use
// the public fields directly.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "common/FileIni.h"
#include "core/FormatInfo.h"
#include "core/HotkeyInfo.h"
#include "core/QualityInfo.h"
#include "core/SourceSetting.h"

class CFileSetting : public CFileIni {
public:
    // What the first start decides from the machine.
    struct MachineProbe {
        // Adapter indices (ascending) that drive at least one output.
        std::vector<int> adaptersWithOutputs;
        bool hardwareEncoding = false;
    };

    // The store of GetSettingIniPath(), probing the machine on a first start.
    CFileSetting();
    // The store of another file; the probe is used only when path is missing.
    CFileSetting(const std::wstring& path, const MachineProbe& probe);
    CFileSetting(const CFileSetting&) = delete;
    CFileSetting& operator=(const CFileSetting&) = delete;

    // Reads every key into the fields; a missing or empty key keeps the field.
    void Load();
    // Writes every field in one atomic replace of the file; false when the
    // file could not be written (the old file then stays as it was).
    bool Save();

    // The record of a hot-key id; null for an id without one.
    CHotkeyInfo* GetHotkey(int32_t id);

    void Clear();
    void InitParamDefaults();
    void InitHotkeyDefaults();
    void InitWindowDefaults();
    void InitCompatDefaults();

    // Where an unreadable, oversized or linked "setting.ini" was moved at
    // load (empty when the file was sound); reported through the stored-file
    // notices (common/StoredFile.h).
    const std::wstring& GetDamagedCopy() const { return m_damagedCopy; }

    static MachineProbe ProbeMachine();

    int32_t ui_mode = 0;
    std::wstring out_dir;
    CQualityInfo video_quality;
    double audio_quality = 0;
    CFormatInfo video_format;
    CFormatInfo audio_format;
    CFormatInfo image_format;
    int32_t video_resolution = -1;
    int32_t audio_samplerate = 44100;
    int32_t video_fps = 25;
    CSourceSetting source;
    int32_t wtmark_enable = 0;
    int32_t auto_stop_enable = 0;
    int32_t auto_stop_enable_type = 1;
    int32_t auto_stop_type = 1;
    int32_t auto_stop_ended_action = 0;
    int64_t auto_stop_size = 104857600;
    int64_t auto_stop_time = 60000;
    int32_t subsection_open = 0;
    int32_t subsection_open_type = 1;
    int32_t subsection_type = 1;
    int64_t subsection_size = 104857600;
    int64_t subsection_duration = 60000;
    std::map<int32_t, std::unique_ptr<CHotkeyInfo>> hotkeys;
    int32_t window_close_tip = 1;
    int32_t window_close_type = 0;
    int32_t window_showTool = 1;
    int32_t window_showFlow = 1;
    int32_t window_enable_countdown = 1;
    int32_t window_autoStart = 0;
    int32_t window_tip_size_change_time = 2;
    int32_t window_tip_size_change_enable = 1;
    int32_t compat_gpuIndex = 0;
    int32_t compat_enableHardcore = 1;
    std::wstring window_camera_sel_last;

    // The longest split part a setting may ask for: 12 hours.
    static constexpr int64_t kMaxSubsectionDuration = 43200000;

private:
    // The defaults alone, with no file.
    struct Defaults {};
    explicit CFileSetting(Defaults);
    // Every stored key with its section and field, for Load and Save alike.
    struct Key;
    std::vector<Key> Keys();
    void Build(const std::wstring& path, const MachineProbe* probe);
    void SetAsideIfDamaged(const std::wstring& path);
    // Puts every loaded value that is out of its catalogue or range back to
    // its default, with a log line for each.
    void CheckLoadedValues();

    std::wstring m_damagedCopy;
};

// "Shader compiler present" on this platform: hardware video encoding
// through VA-API can be opened.
bool IsShaderCompilerPresent();
