#include "web/BLLEventReport.h"

#include "common/Base64Ex.h"
#include "common/StrConv.h"
#include "web/AccountModule.h"
#include "web/CodeData.h"

CBLLEventReport* CBLLEventReport::Instance() {
    static CBLLEventReport* instance = new CBLLEventReport();  // never freed
    return instance;
}

CBLLEventReport::CBLLEventReport() {
    m_context[L"function_module"] = L"other";
    m_context[L"trigger_position"] = L"title";
}

bool CBLLEventReport::IsEnabled() {
    IAccountConfig* config = CAccountModule::Instance()->GetConfig();
    return config && config->GetReportSwitch() == L"1";
}

void CBLLEventReport::Send(const std::wstring& kind, const CCodeData& data) {
    IAccountEventSink* sink = CAccountModule::Instance()->GetEventReport();
    if (sink) sink->Report(kind, StrU82W(data.Write()));
}

void CBLLEventReport::ReportPageLoadFail(const std::wstring& pageUrl) {
    if (!IsEnabled()) return;
    CCodeData data;
    data.SetWindow(L"");
    data.SetButton(L"");
    data.SetType(L"process");
    data.SetExt(L"describe", L"load_web_page_fail");
    data.SetExt(L"url", CBase64Ex().EncodeWide(pageUrl));
    Send(L"3", data);
}

std::wstring CBLLEventReport::GetContext(const std::wstring& key) {
    std::lock_guard<std::mutex> lock(m_lock);
    return m_context[key];
}
