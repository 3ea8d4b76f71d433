#include "core/FileSetting.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <variant>
#include <vector>

#include "common/AppParams.h"
#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "modes/DxgiAdapterList.h"
#include "core/ProductInfo.h"
#include "core/VideoResolution.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/hwcontext.h>
}

namespace {

bool IsSoundUtf16(const std::string& data) {
    if ((data.size() - 2) % 2 != 0) return false;
    bool highPending = false;
    for (size_t i = 2; i + 1 < data.size(); i += 2) {
        unsigned u = static_cast<unsigned char>(data[i]) | (static_cast<unsigned char>(data[i + 1]) << 8);
        if (u == 0) return false;
        bool high = u >= 0xD800 && u <= 0xDBFF, low = u >= 0xDC00 && u <= 0xDFFF;
        if (highPending != low) return false;
        highPending = high;
    }
    return !highPending;
}

bool IsSoundUtf8(const std::string& data, size_t from) {
    for (size_t i = from; i < data.size();) {
        unsigned char c = static_cast<unsigned char>(data[i]);
        if (c == 0) return false;
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + extra >= data.size() + (extra == 0 ? 1 : 0)) return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(data[i + k]) & 0xC0) != 0x80) return false;
        i += 1 + extra;
    }
    return true;
}

// Whether the bytes can be an INI text the store wrote or a user edited:
// UTF-16LE with its mark, or UTF-8; no NUL characters, no broken sequences.
bool IsReadableIniText(const std::string& data) {
    if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF && static_cast<unsigned char>(data[1]) == 0xFE)
        return IsSoundUtf16(data);
    if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) return IsSoundUtf8(data, 3);
    return IsSoundUtf8(data, 0);
}

}  // namespace

bool IsShaderCompilerPresent() {
    if (!avcodec_find_encoder_by_name("h264_vaapi")) return false;
    AVBufferRef* device = nullptr;
    if (av_hwdevice_ctx_create(&device, AV_HWDEVICE_TYPE_VAAPI, nullptr, nullptr, 0) < 0) return false;
    av_buffer_unref(&device);
    return true;
}

CFileSetting::MachineProbe CFileSetting::ProbeMachine() {
    MachineProbe probe;
    CDxgiAdapterList adapters;
    for (int i = 0; i < adapters.GetCount(); ++i) {
        std::vector<CDxgiAdapterList::OutputDesc> outputs;
        adapters.GetOutputs(outputs, i);
        if (!outputs.empty()) probe.adaptersWithOutputs.push_back(i);
    }
    probe.hardwareEncoding = IsShaderCompilerPresent();
    return probe;
}

CFileSetting::CFileSetting() { Build(GetSettingIniPath(), nullptr); }

CFileSetting::CFileSetting(const std::wstring& path, const MachineProbe& probe) { Build(path, &probe); }

CFileSetting::CFileSetting(Defaults) {
    Clear();
    InitParamDefaults();
    InitHotkeyDefaults();
    InitWindowDefaults();
    InitCompatDefaults();
}

void CFileSetting::Build(const std::wstring& path, const MachineProbe* probe) {
    Clear();
    InitParamDefaults();
    InitHotkeyDefaults();
    InitWindowDefaults();
    InitCompatDefaults();

    SetAsideIfDamaged(path);
    struct stat st {};
    if (lstat(StrW2U8(path).c_str(), &st) != 0) {
        MachineProbe probed;
        if (!probe) {
            probed = ProbeMachine();
            probe = &probed;
        }
        const auto& kept = probe->adaptersWithOutputs;
        if (kept.size() > 1) {
            source.compat_monitorCompatabe = 1;
            compat_gpuIndex = kept.front();
        } else if (kept.size() == 1) {
            compat_gpuIndex = kept.front();
        }
        if (!probe->hardwareEncoding) compat_enableHardcore = 0;
        MakeDirTree(GetPathDir(path));
    }
    SetFilePath(path);
    Load();
}

void CFileSetting::SetAsideIfDamaged(const std::wstring& path) {
    // Never read through a link; a folder, device or oversized file where the
    // settings belong can't be read either.
    std::string file = StrW2U8(path), data;
    ombrilo::StoredFileReason why = ombrilo::StoredFileReason::None;
    ombrilo::StoredRead read = ombrilo::ReadStoredFile(file, ombrilo::kMaxIniFileBytes, data, &why);
    if (read == ombrilo::StoredRead::Missing) return;
    if (read == ombrilo::StoredRead::Ok && !IsReadableIniText(data)) why = ombrilo::StoredFileReason::Unreadable;
    if (why == ombrilo::StoredFileReason::None) return;
    m_damagedCopy = StrU82W(ombrilo::SetStoredFileAside(file, why));
}

void CFileSetting::Clear() { ui_mode = 0; }

void CFileSetting::InitParamDefaults() {
    out_dir = GetMyVideosFolder() + L"/" + kProductTitle;
    image_format = GetFormatInfo(L"png");
    video_format = GetFormatInfo(L"mp4");
    video_quality = CAppParams::Instance()->FindQuality(L"High");
    audio_format = GetFormatInfo(L"mp3");
    audio_quality = audio_format.count > 0 ? audio_format.bitrates[audio_format.count - 1].value : 0;
    video_resolution = -1;
    audio_samplerate = 44100;
    video_fps = 25;
    source = CSourceSetting();
    wtmark_enable = 0;
    auto_stop_enable = 0;
    auto_stop_enable_type = 1;
    auto_stop_type = 1;
    auto_stop_ended_action = 0;
    auto_stop_size = 104857600;
    auto_stop_time = 60000;
    subsection_open = 0;
    subsection_open_type = 1;
    subsection_type = 1;
    subsection_size = 104857600;
    subsection_duration = 60000;
}

void CFileSetting::InitHotkeyDefaults() {
    struct Row {
        uint16_t id, vk;
        const wchar_t* describe;
    };
    const Row rows[] = {{1, 0x52, L"ctrl + R"}, {2, 0x50, L"ctrl + P"},  {4, 0x44, L"ctrl + D"},
                        {5, 0x42, L"ctrl + B"}, {6, 0x70, L"ctrl + F1"}, {7, 0x4D, L"ctrl + M"},
                        {8, 0x51, L"ctrl + Q"}, {9, 0x4A, L"ctrl + J"}};
    hotkeys.clear();
    for (const Row& r : rows) {
        auto info = std::make_unique<CHotkeyInfo>();
        info->status = 100;
        info->id = r.id;
        info->modifiers = 2;
        info->vk = r.vk;
        info->describe = r.describe;
        hotkeys[r.id] = std::move(info);
    }
}

void CFileSetting::InitWindowDefaults() {
    window_close_tip = 1;
    window_close_type = 0;
    window_showTool = 1;
    window_showFlow = 1;
    window_enable_countdown = 1;
    window_autoStart = 0;
    window_tip_size_change_time = 2;
    window_tip_size_change_enable = 1;
    window_camera_sel_last.clear();
}

void CFileSetting::InitCompatDefaults() {
    compat_gpuIndex = 0;
    compat_enableHardcore = 1;
}

CHotkeyInfo* CFileSetting::GetHotkey(int32_t id) {
    auto it = hotkeys.find(id);
    return it == hotkeys.end() ? nullptr : it->second.get();
}

namespace {

// How a key is stored. A switch is read leniently ("true", "1", "yes") and
// written as 0 or 1.
struct Switch {
    int32_t* field;
};
// "ui_audio": bit 0 the system sound, bit 1 the microphone.
struct AudioSwitches {
    CSourceSetting* source;
};
struct Format {
    CFormatInfo* field;
};
struct Quality {
    CQualityInfo* field;
};
// "<id>_key" (the key code above the modifiers) and "<id>_describe" per hot key.
using Hotkeys = std::map<int32_t, std::unique_ptr<CHotkeyInfo>>;
using Field = std::variant<int32_t*, int64_t*, uint32_t*, float*, double*, std::wstring*, Switch, AudioSwitches, Format,
                           Quality, Hotkeys*>;
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace

struct CFileSetting::Key {
    const wchar_t* section;
    const wchar_t* name;  // unused for the hot keys, which name their own keys
    Field field;
};

// Every stored key once, in the order the file is written.
std::vector<CFileSetting::Key> CFileSetting::Keys() {
    return {
        {L"main", L"ui_audio", AudioSwitches{&source}},
        {L"main", L"ui_mode", &ui_mode},
        {L"param", L"out_dir", &out_dir},
        {L"param", L"image_format", Format{&image_format}},
        {L"param", L"video_format", Format{&video_format}},
        {L"param", L"audio_format", Format{&audio_format}},
        {L"param", L"video_quality", Quality{&video_quality}},
        {L"param", L"audio_quality", &audio_quality},
        {L"param", L"video_resolution", &video_resolution},
        {L"param", L"audio_samplerate", &audio_samplerate},
        {L"param", L"audio_dev_microphone", &source.microphone.device},
        {L"param", L"audio_dev_system", &source.system.device},
        {L"param", L"click_sound_enable", Switch{&source.click_sound_enable}},
        {L"param", L"click_sound_volume", &source.click_sound_volume},
        {L"param", L"video_fps", &video_fps},
        {L"param", L"video_effect_open", Switch{&source.video_effect_open}},
        {L"param", L"video_effect_lcolor", &source.video_effect_lcolor},
        {L"param", L"video_effect_rcolor", &source.video_effect_rcolor},
        {L"param", L"wtmark_enable", Switch{&wtmark_enable}},
        {L"param", L"subsection_duration", &subsection_duration},
        {L"param", L"subsection_open", Switch{&subsection_open}},
        {L"param", L"subsection_type", &subsection_type},
        {L"param", L"subsection_size", &subsection_size},
        {L"param", L"subsection_open_type", &subsection_open_type},
        {L"param", L"video_monitor_cursor", Switch{&source.video_monitor_cursor}},
        {L"param", L"auto_stop_enable", Switch{&auto_stop_enable}},
        {L"param", L"auto_stop_enable_type", &auto_stop_enable_type},
        {L"param", L"auto_stop_type", &auto_stop_type},
        {L"param", L"auto_stop_time", &auto_stop_time},
        {L"param", L"auto_stop_size", &auto_stop_size},
        {L"param", L"auto_stop_ended_action", &auto_stop_ended_action},
        {L"hotkey", L"", &hotkeys},
        {L"window", L"window_close_tip", Switch{&window_close_tip}},
        {L"window", L"window_close_type", &window_close_type},
        {L"window", L"window_showTool", Switch{&window_showTool}},
        {L"window", L"window_showFlow", Switch{&window_showFlow}},
        {L"window", L"window_enable_countdown", Switch{&window_enable_countdown}},
        {L"window", L"window_autoStart", Switch{&window_autoStart}},
        {L"window", L"window_tip_size_change_time", &window_tip_size_change_time},
        {L"window", L"window_tip_size_change_enable", Switch{&window_tip_size_change_enable}},
        {L"window", L"window_camera_sel_last", &window_camera_sel_last},
        {L"compat", L"compat_gpuIndex", &compat_gpuIndex},
        {L"compat", L"compat_enableHardcore", Switch{&compat_enableHardcore}},
        {L"compat", L"compat_monitorCompatabe", Switch{&source.compat_monitorCompatabe}},
    };
}

void CFileSetting::Load() {
    // The file is read once into memory; every key below reads from there.
    BeginUpdate();
    for (const Key& k : Keys()) {
        SetSection(k.section);
        const std::wstring name = k.name;
        std::visit(
            Overloaded{
                [&](int32_t* f) { *f = ReadInt(name, *f); },
                [&](int64_t* f) { *f = ReadInt64(name, *f); },
                [&](uint32_t* f) { *f = ReadDword(name, *f); },
                [&](float* f) { *f = ReadFloat(name, *f); },
                [&](double* f) { *f = ReadDouble(name, *f); },
                [&](std::wstring* f) { *f = ReadString(name, *f); },
                [&](Switch f) { *f.field = ReadBool(name, *f.field > 0) ? 1 : 0; },
                [&](AudioSwitches f) {
                    const int32_t audio = ReadInt(name, 3);
                    f.source->system.enable = audio & 1;
                    f.source->microphone.enable = audio >> 1;
                },
                [&](Format f) { *f.field = GetFormatInfo(ReadString(name, f.field->name)); },
                [&](Quality f) { *f.field = CAppParams::Instance()->FindQuality(ReadString(name, f.field->key)); },
                [&](Hotkeys* f) {
                    for (auto& [id, info] : *f) {
                        uint32_t packed = (static_cast<uint32_t>(info->vk) << 16) | info->modifiers;
                        packed = ReadDword(std::to_wstring(id) + L"_key", packed);
                        info->modifiers = static_cast<uint16_t>(packed & 0xFFFF);
                        info->vk = static_cast<uint16_t>(packed >> 16);
                        info->describe = ReadString(std::to_wstring(id) + L"_describe", info->describe);
                    }
                },
            },
            k.field);
    }
    if (subsection_duration > kMaxSubsectionDuration) subsection_duration = kMaxSubsectionDuration;
    CheckLoadedValues();
    // Nothing was written: this only drops the in-memory copy.
    AbandonUpdate();
}

namespace {

bool IsSelectableFormat(int32_t kind, const std::wstring& storedName) {
    return !storedName.empty() && !CAppParams::Instance()->FindFormat(kind, storedName).empty();
}

bool IsPlainText(const std::wstring& text, size_t maxChars) {
    if (text.size() > maxChars) return false;
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

}  // namespace

void CFileSetting::CheckLoadedValues() {
    // Every value is checked against its catalogue or range; a bad one falls
    // back to its default, so that a hand-edited or damaged file can't leave
    // the program unable to record. The next save writes the default.
    CFileSetting fresh(Defaults{});
    const CFileSetting* defaults = &fresh;
    auto fallback = [this](const wchar_t* section, const wchar_t* key, const std::wstring& shown) {
        SetSection(section);
        std::wstring stored = ReadString(key);
        if (stored.size() > 64) stored = stored.substr(0, 64) + L"...";
        ombrilo::LogLine(
            ombrilo::LogLevel::Warning, "core",
            "setting.ini: " + StrW2U8(key) + "=" + StrW2U8(stored) + " is not valid; using " + StrW2U8(shown));
    };
    auto checkInt = [&](const wchar_t* section, const wchar_t* key, auto& field, auto low, auto high, auto def) {
        if (field >= low && field <= high) return;
        field = def;
        fallback(section, key, std::to_wstring(def));
    };

    checkInt(L"main", L"ui_mode", ui_mode, 0, 6, defaults->ui_mode);
    SetSection(L"main");
    const int32_t audio = ReadInt(L"ui_audio", 3);
    if (audio < 0 || audio > 3) {
        source.system.enable = source.microphone.enable = 1;
        fallback(L"main", L"ui_audio", L"3");
    }

    auto checkFormat = [&](const wchar_t* key, int32_t kind, CFormatInfo& field, const CFormatInfo& def) {
        SetSection(L"param");
        std::wstring stored = ReadString(key, def.name);
        if (IsSelectableFormat(kind, stored)) {
            // The entry of that very name (the reader matches any name containing it).
            field = CAppParams::Instance()->FindFormat(kind, stored).front();
            return;
        }
        field = def;
        fallback(L"param", key, def.name);
    };
    checkFormat(L"video_format", FORMAT_KIND_VIDEO, video_format, defaults->video_format);
    checkFormat(L"audio_format", FORMAT_KIND_AUDIO, audio_format, defaults->audio_format);
    checkFormat(L"image_format", FORMAT_KIND_IMAGE, image_format, defaults->image_format);
    if (video_quality.level <= 0) {
        video_quality = defaults->video_quality;
        fallback(L"param", L"video_quality", video_quality.key);
    }
    bool qualityKnown = false;
    for (int32_t i = 0; i < audio_format.count; ++i)
        qualityKnown |= std::abs(audio_format.bitrates[i].value - audio_quality) < 1e-6;
    if (!qualityKnown && audio_format.count > 0) {
        audio_quality = audio_format.bitrates[audio_format.count - 1].value;
        fallback(L"param", L"audio_quality", std::to_wstring(audio_quality));
    }
    std::vector<int32_t> rates = GetFormatSampleRates(audio_format.id);
    if (rates.empty()) rates = {8000, 11025, 16000, 22050, 24000, 32000, 44100, 48000, 88200, 96000, 192000};
    if (std::find(rates.begin(), rates.end(), audio_samplerate) == rates.end()) {
        audio_samplerate = std::find(rates.begin(), rates.end(), 44100) != rates.end() ? 44100 : rates.back();
        fallback(L"param", L"audio_samplerate", std::to_wstring(audio_samplerate));
    }
    if (!CAppParams::Instance()->GetFpsList().count(video_fps)) {
        video_fps = defaults->video_fps;
        fallback(L"param", L"video_fps", std::to_wstring(video_fps));
    }
    if (!GetVideoResolutionTable().count(video_resolution)) {
        video_resolution = defaults->video_resolution;
        fallback(L"param", L"video_resolution", std::to_wstring(video_resolution));
    }
    if (out_dir.empty() || out_dir[0] != L'/' || !IsPlainText(out_dir, 4096)) {
        out_dir = defaults->out_dir;
        fallback(L"param", L"out_dir", out_dir);
    }
    for (auto [key, device] : {std::pair{L"audio_dev_microphone", &source.microphone.device},
                               std::pair{L"audio_dev_system", &source.system.device}}) {
        if (!device->empty() && IsPlainText(*device, 1024)) continue;
        *device = L"Default";
        fallback(L"param", key, *device);
    }
    if (!(source.click_sound_volume >= 0.0f && source.click_sound_volume <= 1.0f)) {
        source.click_sound_volume = defaults->source.click_sound_volume;
        fallback(L"param", L"click_sound_volume", std::to_wstring(source.click_sound_volume));
    }
    checkInt(L"param", L"subsection_duration", subsection_duration, int64_t(1000), kMaxSubsectionDuration,
             defaults->subsection_duration);
    checkInt(L"param", L"subsection_open_type", subsection_open_type, 1, 2, defaults->subsection_open_type);
    checkInt(L"param", L"subsection_type", subsection_type, 1, 2, defaults->subsection_type);
    checkInt(L"param", L"subsection_size", subsection_size, int64_t(1) << 20, int64_t(1) << 42,
             defaults->subsection_size);
    checkInt(L"param", L"auto_stop_enable_type", auto_stop_enable_type, 1, 2, defaults->auto_stop_enable_type);
    checkInt(L"param", L"auto_stop_type", auto_stop_type, 1, 2, defaults->auto_stop_type);
    checkInt(L"param", L"auto_stop_time", auto_stop_time, int64_t(1000), int64_t(366) * 24 * 3600 * 1000,
             defaults->auto_stop_time);
    checkInt(L"param", L"auto_stop_size", auto_stop_size, int64_t(1) << 20, int64_t(1) << 42, defaults->auto_stop_size);
    checkInt(L"param", L"auto_stop_ended_action", auto_stop_ended_action, 0, 2, defaults->auto_stop_ended_action);

    for (auto& [id, info] : hotkeys) {
        const CHotkeyInfo* def = fresh.GetHotkey(id);
        // Modifier bits: alt, ctrl, shift, super (and "no repeat").
        bool keyOk = info->vk > 0 && info->vk < 0xFF && (info->modifiers & ~0x400F) == 0;
        bool textOk = IsPlainText(info->describe, 64);
        if (keyOk && textOk) continue;
        info->vk = def->vk;
        info->modifiers = def->modifiers;
        info->describe = def->describe;
        fallback(L"hotkey", (std::to_wstring(id) + (keyOk ? L"_describe" : L"_key")).c_str(), info->describe);
    }

    checkInt(L"window", L"window_close_type", window_close_type, 0, 1, defaults->window_close_type);
    checkInt(L"window", L"window_tip_size_change_time", window_tip_size_change_time, 0, 3600,
             defaults->window_tip_size_change_time);
    if (!IsPlainText(window_camera_sel_last, 1024)) {
        window_camera_sel_last.clear();
        fallback(L"window", L"window_camera_sel_last", L"");
    }
    checkInt(L"compat", L"compat_gpuIndex", compat_gpuIndex, 0, 63, defaults->compat_gpuIndex);
}

bool CFileSetting::Save() {
    BeginUpdate();
    for (const Key& k : Keys()) {
        SetSection(k.section);
        const std::wstring name = k.name;
        std::visit(
            Overloaded{
                [&](int32_t* f) { WriteInt(name, *f); },
                [&](int64_t* f) { WriteInt64(name, *f); },
                [&](uint32_t* f) { WriteDword(name, *f); },
                [&](float* f) { WriteFloat(name, *f); },
                [&](double* f) { WriteDouble(name, *f); },
                [&](std::wstring* f) { WriteString(name, *f); },
                [&](Switch f) { WriteInt(name, *f.field); },
                [&](AudioSwitches f) { WriteInt(name, f.source->microphone.enable << 1 | f.source->system.enable); },
                [&](Format f) { WriteString(name, f.field->name); },
                [&](Quality f) { WriteString(name, f.field->key); },
                [&](Hotkeys* f) {
                    for (const auto& [id, info] : *f) {
                        WriteInt(std::to_wstring(id) + L"_key",
                                 static_cast<int32_t>((static_cast<uint32_t>(info->vk) << 16) | info->modifiers));
                        WriteString(std::to_wstring(id) + L"_describe", info->describe);
                    }
                },
            },
            k.field);
    }
    return CommitUpdate();
}
