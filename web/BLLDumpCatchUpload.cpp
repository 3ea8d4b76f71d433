#include "web/BLLDumpCatchUpload.h"

#include <cstdio>
#include <string>

#include "common/FileIni.h"
#include "common/Log.h"
#include "common/StrConv.h"
#include "common/SysInfo.h"
#include "web/AccountModule.h"
#include "web/CurlHttpPost.h"

namespace {

std::wstring ReadService(const wchar_t* key) {
    std::wstring value;
    ProfileReadString(CAccountModule::Instance()->GetConfigIniPath(), L"service", key, value);
    return value;
}

// The report carries the user id and the machine code: HTTPS only.
bool IsHttpsUrl(const std::wstring& url) { return ombrilo::web::IsWebUrl(url) && (url[4] == L's' || url[4] == L'S'); }

}  // namespace

void CBLLDumpCatchUpload::SetInfo(const char* vform, const char* uid, const char* mcode) {
    m_form["vform"] = vform ? vform : "";
    m_form["uid"] = uid ? uid : "";
    m_form["mcode"] = mcode ? mcode : "";
}

std::string CBLLDumpCatchUpload::BuildBody() const { return BuildQueryString(m_form, true); }

int CBLLDumpCatchUpload::OnCrash(const CrashRecord* info, const char* text) {
    // One upload per process; a report not sent stays for a later start.
    if (m_uploads > 0) return 0;

    std::wstring host = ReadService(L"CrashReportHost");
    if (host.empty()) {
        m_lastError = L"no crash report address is configured";
        return 0;  // keep the report for a start that has one
    }
    if (!IsHttpsUrl(host)) {
        m_lastError = L"the crash report address is not an https address";
        return 0;
    }
    while (!host.empty() && host.back() == L'/') host.pop_back();

    ++m_uploads;
    CAccountModule* account = CAccountModule::Instance();
    m_form["exception"] = Acsi2Utf8Str(text ? text : "");
    m_form["vform"] = StrW2U8(account->GetProductInfo()->GetVersionInfo());
    m_form["uid"] = StrW2U8(account->GetAccount()->GetUserId());
    m_form["mcode"] = StrW2U8(account->GetProductInfo()->GetMachineCode());
    if (info) {
        char line[512];
        std::snprintf(line, sizeof(line),
                      "ExceptionCode:0x%08x,ExceptionFlags:0x%08x,SysName:%s,ExceptionAddress:0x%p,"
                      "NumberParameters:0x%08x\n\n\n",
                      static_cast<unsigned>(info->signal), static_cast<unsigned>(info->code),
                      StrW2U8(CSysInfo::GetOsName()).c_str(), reinterpret_cast<void*>(info->address), 0u);
        m_form["exception"] += line;
    }

    CCurlHttpPost post(StrW2U8(host + L"/DoLoadLog.php").c_str(), StrW2U8(ReadService(L"CaFile")).c_str(), 10000, 30000,
                       false);
    post.SetBody(BuildBody());
    if (!post.performGuarded()) {
        m_lastError = post.GetErrText();
    } else if (const long status = post.GetHttpStatus(); status < 200 || status > 299) {
        m_lastError = L"the server answered HTTP " + std::to_wstring(status);
    } else {
        m_lastError.clear();
        return 1;
    }
    // Only libcurl's own text or the status reaches the log; the server's answer is not shown.
    ombrilo::LogFormat(ombrilo::LogLevel::Warning, "web", "crash report upload failed: %s",
                       StrW2U8(m_lastError).c_str());
    return 0;  // not sent: the report stays
}
