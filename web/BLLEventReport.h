#pragma once
// Usage events: built only when the configuration switches reporting on
// (exactly "1"), handed as text with a kind code to the account module's
// event sink, which delivers them.
#include <map>
#include <mutex>
#include <string>

class CCodeData;

class CBLLEventReport {
public:
    static CBLLEventReport* Instance();

    bool IsEnabled();
    void Send(const std::wstring& kind, const CCodeData& data);
    // Kind "3": a web page that failed or timed out, its address in Base64.
    void ReportPageLoadFail(const std::wstring& pageUrl);
    // A key not in the map yields an empty value and is added.
    std::wstring GetContext(const std::wstring& key);

private:
    CBLLEventReport();
    std::mutex m_lock;
    std::map<std::wstring, std::wstring> m_context;
};
