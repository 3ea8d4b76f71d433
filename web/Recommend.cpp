#include "web/Recommend.h"

#include <atomic>
#include <json/json.h>
#include <thread>

#include "common/FileIni.h"
#include "common/StrConv.h"
#include "platform/mainthread/MainThread.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SMessage.h"
#include "uikit/ModalWndStack.h"
#include "web/AccountModule.h"
#include "web/AdvertiseUI.h"
#include "web/BLLEventReport.h"
#include "web/WkeWebkit.h"

namespace {

IAdvertiseMgr* GetNullMgr() { return new CNullAdvertiseMgr(); }
void ReleaseNullMgr(IAdvertiseMgr** mgr) {
    if (!mgr) return;
    delete *mgr;
    *mgr = nullptr;
}

std::wstring Tr(const wchar_t* text) {
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    return app ? std::wstring(app->tr(text, L"").c_str()) : std::wstring(text);
}

class CTaskRecommend : public ITask, public IBLLAdvertiseMgrInterface {
public:
    int m_id = 0;
    std::wstring m_userId, m_t1, m_t2, m_t3;
    CbllRecommend* m_owner = nullptr;
    GetAdvertiseMgrFn m_get = nullptr;
    ReleaseAdvertiseMgrFn m_release = nullptr;

    int Run() override {
        m_owner->PostStatus(0, nullptr, m_id);
        bool ok = false;
        IAdvertiseMgr* mgr = m_get ? m_get() : nullptr;
        if (mgr) {
            mgr->SetMode(1);
            mgr->RegisterUI(this);
            mgr->SetUserId(m_userId);
            ok = mgr->ReportClick(m_t1, m_t2, m_t3);
        }
        std::wstring text = L"finish;" + Tr(ok ? L"打开成功" : L"打开失败");
        OnAdStatus(text.c_str());
        if (mgr && m_release) m_release(&mgr);
        m_owner->PostStatus(2, nullptr, m_id);
        return 0;
    }
    bool Stop() override { return false; }
    void OnAdStatus(const wchar_t* text) override {
        std::wstring t = text ? text : L"";
        m_owner->PostStatus(1, &t, m_id);
    }
};

}  // namespace

namespace SOUI {

SDlgRecommend::SDlgRecommend(CbllRecommend* owner) : m_owner(owner) { SetPageUrl(PageUrl()); }

std::wstring SDlgRecommend::PageUrl() {
    CAccountModule* account = CAccountModule::Instance();
    CBLLEventReport* events = CBLLEventReport::Instance();
    auto q = [](const std::wstring& v) { return Json::valueToQuotedString(StrW2U8(v).c_str()); };
    // Every value quoted by the JSON writer; the members keep their order.
    std::string json = "{\"u_id\":" + q(account->GetAccount()->GetUserId()) + ",\"theme\":" + q(L"default") +
                       ",\"function_module\":" + q(events->GetContext(L"function_module")) +
                       ",\"trigger_position\":" + q(events->GetContext(L"trigger_position")) + ",\"dev\":\"soui\"}";
    return account->GetWebPage()->BuildPageUrl(StrU82W(json), L"Index/Ad/VideoAd?", account->GetHost());
}

void SDlgRecommend::BindPageFunctions() {
    SDlgWebBase::BindPageFunctions();
    if (ombrilo::web::IWebView* view = GetWebView()) {
        CbllRecommend* owner = m_owner;
        view->BindFunction(L"jsReommendDlg", [owner](const std::vector<std::wstring>& a) { owner->OnPageRequest(a); });
    }
}

void SDlgRecommend::OnLoadResult(int code) {
    if (code != 0) return;
    ApplyPageStyle(9);
    m_owner->ReplayStatuses();
}

}  // namespace SOUI

CbllRecommend::CbllRecommend() {
    unsigned n = std::thread::hardware_concurrency();
    m_workers.SetMaxActive(n <= 1 ? 1 : static_cast<int>(n / 2));
    SetEntryPoints(&GetNullMgr, &ReleaseNullMgr);
}

CbllRecommend::~CbllRecommend() {
    m_dialog.reset();
    m_workers.StopAll(true);
    *m_alive = false;
    m_statuses.clear();
}

void CbllRecommend::SetEntryPoints(GetAdvertiseMgrFn get, ReleaseAdvertiseMgrFn release) {
    m_get2 = get;
    m_release2 = release;
}

int CbllRecommend::ShowRecommendDialog() {
    if (m_dialog) return 1;
    m_dialog = std::make_shared<SOUI::SDlgRecommend>(this);
    auto keep = m_dialog;
    int result = keep->DoModal(CModalWndStack::Instance()->GetTopOwner());
    m_dialog.reset();
    return result;
}

std::wstring CbllRecommend::StatusScript(int id, const std::wstring& text) {
    // The text reaches the page as a string literal, never as script.
    return L"adStatus(" + ombrilo::web::JsString(FormatString(L"%d;%ls", id, text)) + L")";
}

void CbllRecommend::OnPageRequest(const std::vector<std::wstring>& args) {
    int action = args.empty() ? -1 : WToI(args[0]);
    if (action == 0) {
        if (m_dialog && m_dialog->m_hWnd) SOUI::PostMessage(m_dialog->m_hWnd, SOUI::WM_CLOSE, 0, 0);
        return;
    }
    if (action != 1) return;
    auto arg = [&](size_t i) { return i < args.size() ? args[i] : std::wstring(); };
    auto task = std::make_shared<CTaskRecommend>();
    task->m_id = WToI(arg(1));
    task->m_t1 = arg(2);
    task->m_t2 = arg(3);
    task->m_t3 = arg(4);
    task->m_userId = CAccountModule::Instance()->GetAccount()->GetUserId();
    task->m_get = m_get2;
    task->m_release = m_release2;
    task->m_owner = this;
    OnStatus(1, task->m_id, StatusScript(task->m_id, L"waiting"));
    static std::atomic<int> counter{0};
    m_workers.AddTask(L"adv" + std::to_wstring(++counter), task);
}

void CbllRecommend::PostStatus(int kind, const std::wstring* text, int id) {
    std::wstring script = text ? StatusScript(id, *text) : std::wstring();
    std::weak_ptr<bool> alive = m_alive;
    ombrilo::mainthread::Post([this, alive, kind, id, script] {
        auto a = alive.lock();
        if (a && *a) OnStatus(kind, id, script);
    });
}

void CbllRecommend::OnStatus(int kind, int id, const std::wstring& script) {
    if (kind == 1) {
        m_statuses[id] = script;
        if (m_dialog)
            if (ombrilo::web::IWebView* view = m_dialog->GetWebView()) view->RunScript(script);
    } else if (kind == 2) {
        m_statuses.erase(id);
    }
}

void CbllRecommend::ReplayStatuses() {
    if (!m_dialog) return;
    ombrilo::web::IWebView* view = m_dialog->GetWebView();
    if (!view) return;
    for (const auto& [id, script] : m_statuses) view->RunScript(script);
}
