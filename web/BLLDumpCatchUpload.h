#pragma once
// Uploads one crash report per process: a URL-encoded form with the report
// text ("exception"), the version information ("vform"), the user id ("uid")
// and the machine code ("mcode"), posted over HTTPS to the configured report
// host's "/DoLoadLog.php". OnCrash returns 1 only when the server took the
// report (a 2xx answer); without a configured host, on a failed transfer or
// a refusal it returns 0 and the report stays on disk for a later start.
// The server's answer is never shown.
#include <map>
#include <string>

#include "web/DumpCatchObserverBase.h"

class CBLLDumpCatchUpload : public CDumpCatchObserverBase {
public:
    int OnCrash(const CrashRecord* info, const char* text) override;
    virtual void SetInfo(const char* vform, const char* uid, const char* mcode);

    // The form as it would be sent (keys in order), for the caller's logs.
    std::string BuildBody() const;
    const std::wstring& GetLastError() const { return m_lastError; }
    int GetUploadCount() const { return m_uploads; }

private:
    int m_uploads = 0;
    std::map<std::string, std::string> m_form;
    std::wstring m_lastError;
};
