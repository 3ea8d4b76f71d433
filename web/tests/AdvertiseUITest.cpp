// The ads bridge: page clicks reach the listener and the manager, statuses
// from the manager's own thread reach the host window as quoted scripts, and
// a missing ads library leaves the program running without ads.
#include <gtest/gtest.h>

#include <pugixml.hpp>
#include <thread>

#include "common/CopyData.h"
#include "common/kit/KitAdapters.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "web/AdvertiseUI.h"
#include "web/IWebView.h"

using namespace SOUI;

namespace {

class RecordingMgr : public IAdvertiseMgr {
public:
    bool ReportClick(const std::wstring& a, const std::wstring& b, const std::wstring& c) override {
        clicks.push_back({a, b, c});
        return true;
    }
    void RegisterUI(IBLLAdvertiseMgrInterface* ui) override { registered = ui; }
    void SetUserId(const std::wstring&) override {}
    void SetMode(int) override {}
    std::vector<std::vector<std::wstring>> clicks;
    IBLLAdvertiseMgrInterface* registered = nullptr;
};

RecordingMgr* g_mgr = nullptr;
int g_released = 0;
const AdvertiseModule kTestModule{
    [] { return static_cast<IAdvertiseMgr*>(g_mgr); },
    [] { return static_cast<IAdvertiseMgr*>(g_mgr); },
    [] { ++g_released; },
    [] {},
};

class BindingView : public ombrilo::web::IWebView {
public:
    QWidget* GetWidget() override { return nullptr; }
    void SetListener(ombrilo::web::IWebViewListener*) override {}
    void BindFunction(const std::wstring& name, Handler h) override { handlers[name] = std::move(h); }
    void BindValue(const std::wstring&, const std::wstring&) override {}
    void LoadUrl(const std::wstring&) override {}
    void StopLoading() override {}
    void RunScript(const std::wstring&) override {}
    QSize GetContentSize() override { return {}; }
    void SetCaptionHeight(int) override {}
    std::map<std::wstring, Handler> handlers;
};

// The bottom bar's part: runs command 20002's script.
class AdHost : public SHostWnd {
public:
    std::vector<std::wstring> scripts;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM lp, LRESULT& result, DWORD) override {
        if (m != ::WM_COPYDATA) return FALSE;
        const CopyDataCmd* cmd = CopyDataCmdFromMessage(lp);
        if (!cmd || cmd->command != COPYDATA_CMD_AD_SCRIPT || !cmd->script) return FALSE;
        scripts.emplace_back(cmd->script);
        result = 1;
        return TRUE;
    }
};

struct ClickListener : IBLLAdvertiseUI {
    void OnAdClick(CBLLAdvertiseUI* bridge) override { seen.push_back(bridge); }
    std::vector<CBLLAdvertiseUI*> seen;
};

TEST(AdvertiseUI, ClicksAndStatusesTravelBetweenPageManagerAndHost) {
    InstallKitWndMessagePort();  // copy-data goes through the kit's windows
    RecordingMgr mgr;
    g_mgr = &mgr;
    g_released = 0;
    AdHost host;
    pugi::xml_document doc;
    doc.load_string("<SOUI width='100' height='50'><root/></SOUI>");
    pugi::xml_node node = doc.child("SOUI");
    host.CreateEx(0, 0, 0, 0, 0, 100, 50, &node);
    BindingView view;
    ClickListener listener;
    {
        CBLLAdvertiseUI bridge(&kTestModule);
        EXPECT_EQ(mgr.registered, &bridge);
        bridge.SetWebView(&view);
        bridge.SetHostWnd(host.m_hWnd);
        bridge.SetListener(&listener);
        bridge.BindScript();
        ASSERT_EQ(view.handlers.count(L"adClick"), 1u);

        // The listener hears every click; the manager only those naming something.
        view.handlers[L"adClick"]({L"ad-7", L"banner", L"x", L"ignored"});
        view.handlers[L"adClick"]({L""});
        view.handlers[L"adClick"]({L"ad-8"});
        EXPECT_EQ(listener.seen, (std::vector<CBLLAdvertiseUI*>{&bridge, &bridge, &bridge}));
        ASSERT_EQ(mgr.clicks.size(), 2u);
        EXPECT_EQ(mgr.clicks[0], (std::vector<std::wstring>{L"ad-7", L"banner", L"x"}));
        EXPECT_EQ(mgr.clicks[1], (std::vector<std::wstring>{L"ad-8", L"", L""}));

        // From the manager's thread; the send waits for the UI thread.
        bool sent = false;
        std::thread worker([&] {
            mgr.registered->OnAdStatus(L"it's \"done\"');alert(1);//");
            sent = true;
        });
        EXPECT_TRUE(kittest::WaitFor([&] { return sent; }, 10000));
        worker.join();
        ASSERT_EQ(host.scripts.size(), 1u);
        // The text stays one string literal: no quote ends it early.
        EXPECT_EQ(host.scripts[0], L"adStatus(\"it's \\\"done\\\"');alert(1);//\")");
    }
    EXPECT_EQ(mgr.registered, nullptr);  // the bridge leaves the manager when it goes
    EXPECT_EQ(g_released, 1);
    host.DestroyWindow();
}

TEST(AdvertiseUI, AMissingLibraryOrEntryPointMeansNoAdsButNoExit) {
    AdvertiseModule partial = kTestModule;
    partial.releaseBLLAdvertiseMgrDLL2 = nullptr;
    for (const AdvertiseModule* module : std::vector<const AdvertiseModule*>{nullptr, &partial}) {
        CBLLAdvertiseUI bridge(module);
        EXPECT_EQ(bridge.GetMgr(), nullptr);
        BindingView view;
        bridge.SetWebView(&view);
        bridge.BindScript();
        view.handlers[L"adClick"]({L"ad-1"});  // nothing to report to, nothing breaks
        bridge.OnAdStatus(L"x");               // no host: dropped
    }
    // The stand-in library answers with one manager until it is released.
    CBLLAdvertiseMgrLoader loader;
    ASSERT_TRUE(loader.IsLoaded());
    EXPECT_NE(loader.GetMgr(), nullptr);
    EXPECT_EQ(loader.GetMgr(), loader.GetMgr());
}

}  // namespace
