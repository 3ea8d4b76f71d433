#pragma once
// The one application-parameters object: data-file paths here; the recording
// catalogues and the autorun switch belong to the application core, which
// defines those members (link `core` to call them).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct CFormatInfo;
struct CQualityInfo;

class CAppParams {
public:
    CAppParams() = default;
    static CAppParams* Instance();

    std::wstring GetFileListPath() const;
    std::wstring GetModeListPath() const;
    std::wstring GetTimerLogPath() const;
    std::wstring GetTimerQueuePath() const;
    std::wstring GetModulePath() const;
    // English mode name to mode type; exact, case-sensitive; -1 when unknown.
    static int ModeNameToIndex(const std::wstring& name);

    // Output formats (built on first use, then only read).
    const std::vector<CFormatInfo>& GetFormatList();
    // Selectable entries of a kind (any for -999999) whose name equals the
    // upper-cased filter (every one for an empty filter), in catalogue order.
    std::vector<CFormatInfo> FindFormat(int32_t kind, const std::wstring& filter);
    // FFmpeg encoder of an audio format id; null for none.
    const char* GetAudioEncoderName(int32_t formatId) const;

    // Quality presets and frame rates.
    const std::vector<CQualityInfo>& GetQualityList();
    // The first preset whose key or label equals name; an empty one otherwise.
    CQualityInfo FindQuality(const std::wstring& name);
    const std::map<int32_t, std::wstring>& GetFpsList();

    // Start with the session (an XDG autostart entry named after the title).
    bool IsAutoStart();
    void SetAutoStart(bool enable);
};
