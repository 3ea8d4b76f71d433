#include "web/AdvertiseUI.h"

#include <mutex>

#include "common/CopyData.h"
#include "common/Log.h"
#include "web/IWebView.h"

namespace {

std::mutex g_standInLock;
std::unique_ptr<CNullAdvertiseMgr> g_standIn[2];

IAdvertiseMgr* GetStandIn(int which) {
    std::lock_guard<std::mutex> lock(g_standInLock);
    if (!g_standIn[which]) g_standIn[which] = std::make_unique<CNullAdvertiseMgr>();
    return g_standIn[which].get();
}

void ReleaseStandIn(int which) {
    std::lock_guard<std::mutex> lock(g_standInLock);
    g_standIn[which].reset();
}

}  // namespace

const AdvertiseModule& GetStandInAdvertiseModule() {
    static const AdvertiseModule module{
        [] { return GetStandIn(0); },
        [] { return GetStandIn(1); },
        [] { ReleaseStandIn(0); },
        [] { ReleaseStandIn(1); },
    };
    return module;
}

CBLLAdvertiseMgrLoader::CBLLAdvertiseMgrLoader(const AdvertiseModule* module) {
    // Without its ads library the program still runs: the ad view just stays
    // hidden, where ending the program would throw away the user's session.
    if (!module) {
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "web", "error:can't load adv, going on without ads");
        return;
    }
    if (!module->getBLLAdvertiseMgrDLL || !module->getBLLAdvertiseMgrDLL2 || !module->releaseBLLAdvertiseMgrDLL ||
        !module->releaseBLLAdvertiseMgrDLL2) {
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "web", "error:can't get adv function, going on without ads");
        return;
    }
    m_module = module;
}

CBLLAdvertiseMgrLoader::~CBLLAdvertiseMgrLoader() {
    if (m_module) m_module->releaseBLLAdvertiseMgrDLL();
}

IAdvertiseMgr* CBLLAdvertiseMgrLoader::GetMgr() { return m_module ? m_module->getBLLAdvertiseMgrDLL() : nullptr; }

CBLLAdvertiseUI::CBLLAdvertiseUI(const AdvertiseModule* module)
    : m_loader(std::make_unique<CBLLAdvertiseMgrLoader>(module)) {
    m_mgr = m_loader->GetMgr();
    if (m_mgr) m_mgr->RegisterUI(this);
}

CBLLAdvertiseUI::~CBLLAdvertiseUI() {
    if (m_mgr) m_mgr->RegisterUI(nullptr);
}

void CBLLAdvertiseUI::BindScript() {
    if (!m_view) return;
    m_view->BindFunction(L"adClick", [this](const std::vector<std::wstring>& args) {
        if (m_listener) m_listener->OnAdClick(this);
        auto arg = [&args](size_t i) { return i < args.size() ? args[i] : std::wstring(); };
        if (m_mgr && !arg(0).empty()) m_mgr->ReportClick(arg(0), arg(1), arg(2));
    });
}

std::wstring CBLLAdvertiseUI::StatusScript(const std::wstring& text) {
    return L"adStatus(" + ombrilo::web::JsString(text) + L")";
}

void CBLLAdvertiseUI::OnAdStatus(const wchar_t* text) {
    std::wstring script = StatusScript(text ? text : L"");
    CopyDataCmd cmd;
    cmd.command = COPYDATA_CMD_AD_SCRIPT;
    cmd.script = script.c_str();
    SendCopyDataCmd(cmd, m_host);
}
