#pragma once
// Recommendations: the file list's edit button opens a web page that asks the
// ads manager for requests ("jsReommendDlg") and hears their progress through
// its adStatus function. The ads manager here is an in-process stand-in that
// accepts every request and shows nothing.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/MgrThreadTask.h"
#include "web/DlgWebBase.h"

class IBLLAdvertiseMgrInterface {
public:
    virtual ~IBLLAdvertiseMgrInterface() = default;
    virtual void OnAdStatus(const wchar_t* text) = 0;
};

// The ads manager's operations 1 to 4.
class IAdvertiseMgr {
public:
    virtual ~IAdvertiseMgr() = default;
    virtual bool ReportClick(const std::wstring& t1, const std::wstring& t2, const std::wstring& t3) = 0;
    virtual void RegisterUI(IBLLAdvertiseMgrInterface* listener) = 0;
    virtual void SetUserId(const std::wstring& userId) = 0;
    virtual void SetMode(int mode) = 0;
};

using GetAdvertiseMgrFn = IAdvertiseMgr* (*)();
using ReleaseAdvertiseMgrFn = void (*)(IAdvertiseMgr**);

class CbllRecommend;

namespace SOUI {
class SDlgRecommend : public SDlgWebBase {
public:
    explicit SDlgRecommend(CbllRecommend* owner);
    // The page's address; empty when no usable web service address is set.
    static std::wstring PageUrl();

protected:
    void OnLoadResult(int code) override;
    void BindPageFunctions() override;

private:
    CbllRecommend* m_owner;
};
}  // namespace SOUI

class CbllRecommend {
public:
    CbllRecommend();
    virtual ~CbllRecommend();

    // 1 at once when a dialog is already open, else the dialog's result.
    int ShowRecommendDialog();
    // The page's "jsReommendDlg"(action, id, text 1, text 2, text 3).
    void OnPageRequest(const std::vector<std::wstring>& args);
    // Any thread: kind 0 start, 1 status (text), 2 end.
    void PostStatus(int kind, const std::wstring* text, int id);
    // UI thread: the progress of one request.
    virtual void OnStatus(int kind, int id, const std::wstring& script);

    SOUI::SDlgRecommend* GetOpenDialog() const { return m_dialog.get(); }
    void ReplayStatuses();
    size_t GetStatusCount() const { return m_statuses.size(); }
    static std::wstring StatusScript(int id, const std::wstring& text);
    // Tests replace the module's entry points.
    void SetEntryPoints(GetAdvertiseMgrFn get, ReleaseAdvertiseMgrFn release);

private:
    GetAdvertiseMgrFn m_get2 = nullptr;
    ReleaseAdvertiseMgrFn m_release2 = nullptr;
    std::map<int, std::wstring> m_statuses;
    std::shared_ptr<SOUI::SDlgRecommend> m_dialog;
    CMgrThreadTask m_workers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
