// The web control: its load watch and results with a scripted fake view, and
// the real Qt WebEngine view against the local server (bindings, scripts,
// content size).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <pugixml.hpp>

#include "common/tests/TestDir.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "common/StrConv.h"
#include "web/AccountModule.h"
#include "web/WkeWebkit.h"
#include "web/engine/QtWebView.h"
#include "web/tests/TestServer.h"

using namespace SOUI;
using ombrilo::web::IWebView;

namespace {

using kittest::WaitFor;

// A view whose loads end when the test says so.
class FakeView : public IWebView {
public:
    explicit FakeView(QWidget* parent) : m_widget(new QWidget(parent)) {}
    QWidget* GetWidget() override { return m_widget; }
    void SetListener(ombrilo::web::IWebViewListener* l) override { listener = l; }
    void BindFunction(const std::wstring&, Handler) override {}
    void BindValue(const std::wstring&, const std::wstring&) override {}
    void LoadUrl(const std::wstring& url) override { loads.push_back(url); }
    void StopLoading() override { ++stops; }
    void RunScript(const std::wstring&) override {}
    QSize GetContentSize() override { return {123, 45}; }
    void SetCaptionHeight(int) override {}
    QWidget* m_widget;
    ombrilo::web::IWebViewListener* listener = nullptr;
    std::vector<std::wstring> loads;
    int stops = 0;
};

class Host : public SHostWnd {
public:
    std::vector<std::pair<int, LPARAM>> results;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT&, DWORD) override {
        if (m == UM_WKE_LOADED) results.push_back({static_cast<int>(static_cast<intptr_t>(wp)), lp});
        return FALSE;
    }
};

class WebControlTest : public ::testing::Test {
protected:
    void Build(bool fake) {
        if (fake)
            ombrilo::web::SetWebViewFactory([this](QWidget* parent) -> std::unique_ptr<IWebView> {
                auto v = std::make_unique<FakeView>(parent);
                fakeView = v.get();
                return v;
            });
        doc.load_string("<SOUI width='400' height='300'><root><wkeWebkit name='wke' pos='0,0,-0,-0'/></root></SOUI>");
        pugi::xml_node node = doc.child("SOUI");
        host.CreateEx(0, 0, 0, 0, 0, 400, 300, &node);
        wke = host.FindChildByName2<SWkeWebkit>(L"wke");
        ASSERT_NE(wke, nullptr);
        wke->GetEventSet()->subscribeEvent(EVT_WKE_NOTIFY, Subscriber([this](EventArgs* e) {
                                               codes.push_back(static_cast<EventWkeNotify*>(e)->nCode);
                                               return true;
                                           }));
    }
    void TearDown() override {
        host.DestroyWindow();
        ombrilo::web::InstallQtWebEngine();
        SWkeWebkit::SetLoadTimeoutMs(31000);
    }
    bool Has(int code) { return std::find(codes.begin(), codes.end(), code) != codes.end(); }

    pugi::xml_document doc;
    Host host;
    SWkeWebkit* wke = nullptr;
    FakeView* fakeView = nullptr;
    std::vector<int> codes;
};

TEST_F(WebControlTest, TimeOutIsReportedOnceAndTheLateFinishIgnored) {
    Build(true);
    SWkeWebkit::SetLoadTimeoutMs(150);
    wke->SetAttribute(L"url", L"http://127.0.0.1:1/slow");
    ASSERT_TRUE(WaitFor([&] { return !host.results.empty(); }, 3000));
    EXPECT_EQ(host.results[0].first, WKE_LOAD_TIMEOUT);
    EXPECT_EQ(host.results[0].second, reinterpret_cast<LPARAM>(wke));
    EXPECT_EQ(fakeView->stops, 1);
    EXPECT_TRUE(Has(7));
    fakeView->listener->OnLoadFinished(false);  // the engine's late report
    QApplication::processEvents();
    QApplication::processEvents();
    EXPECT_EQ(host.results.size(), 1u);
    EXPECT_EQ(SWkeWebkit::FromWebView(fakeView), wke);
}

TEST_F(WebControlTest, LoadResultsAndWhatIsWatched) {
    Build(true);
    SWkeWebkit::SetLoadTimeoutMs(150);
    struct Case {
        const wchar_t* url;
        bool ok;
        int result;
        int code;
    } cases[] = {
        {L"http://127.0.0.1:1/a", true, WKE_LOAD_OK, 1},
        // An unsuccessful finish is a failure, never a silent end.
        {L"http://127.0.0.1:1/b", false, WKE_LOAD_FAILED, 2},
    };
    for (const auto& c : cases) {
        host.results.clear();
        codes.clear();
        wke->SetAttribute(L"url", c.url);
        EXPECT_TRUE(wke->IsLoading());
        fakeView->listener->OnLoadFinished(c.ok);
        ASSERT_TRUE(WaitFor([&] { return !host.results.empty(); }, 2000));
        EXPECT_EQ(host.results[0].first, c.result);
        EXPECT_TRUE(Has(c.code));
        WaitFor([] { return false; }, 300);  // no time-out after the finish
        EXPECT_EQ(host.results.size(), 1u);
    }
    // Local pages and an empty address are never watched.
    host.results.clear();
    size_t loadsBefore = fakeView->loads.size();
    for (const wchar_t* url : {L"FILE:///tmp/x.html", L""}) {
        wke->SetAttribute(L"url", url);
        EXPECT_FALSE(wke->IsLoading());
    }
    EXPECT_EQ(fakeView->loads.size(), loadsBefore + 1);
    WaitFor([] { return false; }, 300);
    EXPECT_TRUE(host.results.empty());

    // The same address loads again unless url_changeLoad is set.
    // An empty address loads nothing at all.
    size_t before = fakeView->loads.size();
    wke->SetAttribute(L"url", L"FILE:///tmp/x.html");
    wke->SetAttribute(L"url", L"FILE:///tmp/x.html");
    EXPECT_EQ(fakeView->loads.size(), before + 2);
    wke->SetAttribute(L"url_changeLoad", L"1");
    wke->SetAttribute(L"url", L"FILE:///tmp/x.html");
    EXPECT_EQ(fakeView->loads.size(), before + 2);
    EXPECT_EQ(wke->GetContentSize(), CSize(123, 45));
}

class RealWebTest : public TempDirTest {};

TEST_F(RealWebTest, PageCallsNativeFunctionsAndReceivesScripts) {
    WriteFile("root/page.html",
              "<html><body style='margin:0'><div style='width:321px;height:234px'></div><script>"
              "var info = jsGetSystemInfo();"
              "window.adStatus = function(s){ jsEcho('status', s); };"
              "jsEcho('info', info, 7);"
              "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));
    WriteFile("config.ini", "[service]\nWebHost=" + server.Url("/files/") + "\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));

    pugi::xml_document doc;
    doc.load_string("<SOUI width='400' height='300'><root><wkeWebkit name='wke' pos='0,0,-0,-0'/></root></SOUI>");
    pugi::xml_node node = doc.child("SOUI");
    Host host;
    host.CreateEx(0, 0, 0, 0, 0, 400, 300, &node);
    host.ShowWindow(SW_SHOW);
    auto* wke = host.FindChildByName2<SWkeWebkit>(L"wke");
    ASSERT_NE(wke, nullptr);
    ASSERT_NE(wke->GetWebView(), nullptr);
    std::vector<std::vector<std::wstring>> calls;
    wke->GetWebView()->BindFunction(L"jsEcho", [&](const std::vector<std::wstring>& a) { calls.push_back(a); });
    wke->GetWebView()->BindValue(L"jsGetSystemInfo", L"{\"os\":\"it's \\\"here\\\"\"}");
    wke->SetAttribute(L"url", StrU82W(server.Url("/files/page.html")).c_str());
    ASSERT_TRUE(WaitFor([&] { return !host.results.empty(); }, 60000));
    EXPECT_EQ(host.results[0].first, WKE_LOAD_OK);
    ASSERT_TRUE(WaitFor([&] { return !calls.empty(); }, 20000));
    std::vector<std::wstring> want = {L"info", L"{\"os\":\"it's \\\"here\\\"\"}", L"7"};
    EXPECT_EQ(calls[0], want);

    // A status text with quotes reaches the page as text, not as script.
    wke->GetWebView()->RunScript(L"adStatus(" + ombrilo::web::JsString(L"7;it's \"done\"</script>") + L")");
    ASSERT_TRUE(WaitFor([&] { return calls.size() >= 2; }, 20000));
    want = {L"status", L"7;it's \"done\"</script>"};
    EXPECT_EQ(calls[1], want);
    EXPECT_TRUE(WaitFor([&] { return wke->GetContentSize().cy >= 234; }, 10000));
    EXPECT_GE(wke->GetContentSize().cx, 321);
    host.DestroyWindow();
}

std::vector<std::wstring> g_browserOpened;
bool BrowserOpen(const std::wstring& url) {
    g_browserOpened.push_back(url);
    return true;
}

// Only pages of the configured web host's origin get the page functions; a
// page elsewhere (here the same server under another name) sees none, and
// what it opens in a new window goes to the desktop's browser.
TEST_F(RealWebTest, OnlyTheWebHostsPagesGetThePageFunctions) {
    // The page shows whether it has the functions by its height (both taller
    // than the 300 pixel view).
    WriteFile("root/probe.html",
              "<html><body style='margin:0'><script>"
              "var has = typeof jsEcho === 'function' || typeof qt !== 'undefined';"
              "document.write(\"<div style='width:50px;height:\" + (has ? 400 : 600) + \"px'></div>\");"
              "if (has) jsEcho('here');"
              "window.open('https://elsewhere.invalid/page');"
              "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));
    WriteFile("config.ini", "[service]\nWebHost=" + server.Url("/files/") + "\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    ombrilo::web::SetWebUrlOpener(&BrowserOpen);

    struct Case {
        std::string url;
        int height;
        size_t calls;
    } cases[] = {
        {server.Url("/files/probe.html"), 400, 1},
        {"http://localhost:" + server.Url("/").substr(server.Url("/").rfind(':') + 1) + "files/probe.html", 600, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        g_browserOpened.clear();
        pugi::xml_document doc;
        doc.load_string("<SOUI width='400' height='300'><root><wkeWebkit name='wke' pos='0,0,-0,-0'/></root></SOUI>");
        pugi::xml_node node = doc.child("SOUI");
        Host host;
        host.CreateEx(0, 0, 0, 0, 0, 400, 300, &node);
        host.ShowWindow(SW_SHOW);
        auto* wke = host.FindChildByName2<SWkeWebkit>(L"wke");
        ASSERT_NE(wke, nullptr);
        std::vector<std::vector<std::wstring>> calls;
        wke->GetWebView()->BindFunction(L"jsEcho", [&](const std::vector<std::wstring>& a) { calls.push_back(a); });
        wke->SetAttribute(L"url", StrU82W(c.url).c_str());
        ASSERT_TRUE(WaitFor([&] { return !host.results.empty(); }, 60000));
        EXPECT_EQ(host.results[0].first, WKE_LOAD_OK);
        EXPECT_TRUE(WaitFor([&] { return wke->GetContentSize().cy >= c.height; }, 20000)) << wke->GetContentSize().cy;
        EXPECT_LT(wke->GetContentSize().cy, c.height + 50);
        EXPECT_TRUE(WaitFor([&] { return !g_browserOpened.empty(); }, 20000));
        EXPECT_EQ(g_browserOpened, std::vector<std::wstring>{L"https://elsewhere.invalid/page"});
        WaitFor([&] { return calls.size() > c.calls; }, 500);
        EXPECT_EQ(calls.size(), c.calls);
        // The view itself stayed on its page.
        EXPECT_EQ(host.results.size(), 1u);
        host.DestroyWindow();
    }
    ombrilo::web::SetWebUrlOpener(nullptr);
}

}  // namespace
