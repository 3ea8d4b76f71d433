#pragma once
// The one application-parameters object: data-file paths here; the recording
// catalogues and the autorun switch are added by the application core.
#include <string>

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
};
