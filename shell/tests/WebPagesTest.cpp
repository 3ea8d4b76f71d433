// The web pages the main window opens, in this process with the program's
// own set-up (web view, recommendations, message handlers): each against a
// local server named as the web host, and without one.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "core/BllMain.h"
#include "engine/CaptureEngine.h"
#include "engine/EngineHelpers.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "shell/MessageHandlers.h"
#include "shell/ProgramWiring.h"
#include "shell/SDlgMain.h"
#include "shell/ShellMainUI.h"
#include "shell/tests/MainWindowRun.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/tests/TipReader.h"
#include "web/AccountModule.h"
#include "web/tests/TestServer.h"

using namespace SOUI;
using ombrilo::uikit::test::ReadNextTip;
using ombrilo::uikit::test::ShownTip;
namespace fs = std::filesystem;

namespace {

SDlgMain* Main() { return SDlgMain::Instance(); }

fs::path Folder() {
    fs::path dir = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

void Write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The web host the account module reads from its configuration file.
void ConfigureWebHost(const fs::path& dir, const std::string& host) {
    Write(dir / "config.ini", "[service]\nWebHost=" + host + "\n[account]\nUserId=u1\n");
    CAccountModule::Instance()->Init(L"", StrU82W((dir / "config.ini").string()));
}

// Runs `act`, which opens a modal web dialog; a dialog still open after a
// minute is closed so that a page that never loads fails the test instead
// of hanging it.
void RunModal(const std::function<void()>& act) {
    bool done = false;
    QTimer::singleShot(60000, [&] {
        if (done) return;
        HWND top = CModalWndStack::Instance()->GetTopOwner();
        if (top && top != Main()->m_hWnd) SOUI::PostMessage(top, WM_CLOSE, 0, 0);
    });
    act();
    done = true;
}

ShownTip TipOf(const std::function<void()>& act) {
    ShownTip shown;
    ReadNextTip(&shown, 15000);
    act();
    kittest::WaitFor([&] { return shown.seen; }, 16000);
    return shown;
}

// The JSON text the page address carries in its "param".
Json::Value PageParam(const std::string& pathAndQuery) {
    const QUrl url(QString::fromStdString("http://h" + pathAndQuery));
    const std::string param = QUrlQuery(url).queryItemValue(QStringLiteral("param"), QUrl::FullyDecoded).toStdString();
    Json::Value v;
    Json::CharReaderBuilder builder;
    std::string errs;
    std::istringstream in(param);
    Json::parseFromStream(builder, in, &v, &errs);
    return v;
}

const char* const kNoHost = "No website address is configured, so this page cannot be opened.";

// The edit button of a recorded file's row opens the recommendation page of
// the web host; the page closes itself through its script function.
TEST(WebPages, TheRowsEditButtonOpensTheRecommendationPage) {
    const fs::path dir = Folder();
    fs::create_directories(dir / "root");
    Write(dir / "root" / "VideoAd",
          "<html><body><div style='width:300px;height:200px'>recommended</div><script>"
          "setTimeout(function() { jsReommendDlg(0); }, 500);"
          "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));

    CAdapterListFile* list = CBllMain::Instance()->GetFileList();
    const fs::path file = dir / "clip.mp4";
    Write(file, "data");
    CRecFileItem item;
    item.path = StrU82W(file.string());
    item.time = L"00:00:03";
    item.date = L"2025/02/24/ 15:30:48";
    item.size = L"1KB";
    item.duration = 3;
    list->AddOrUpdate(item);
    Main()->SelectPage(1);
    auto* lv = Main()->FindChildByName2<SMCListViewEx>(L"lv_file");
    ASSERT_NE(lv, nullptr);
    ASSERT_TRUE(kittest::WaitFor([&] { return lv->GetItemPanel(0) && lv->IsVisible(TRUE); }, 20000));
    SWindow* edit = lv->GetItemPanel(0)->FindChildByName(L"btn_file_edit");
    ASSERT_NE(edit, nullptr);

    // Without a web host: a tip says so, nothing is asked of any server.
    ConfigureWebHost(dir, "");
    ShownTip tip = TipOf([&] { kittest::Click(edit, QPoint(12, 12)); });
    ASSERT_TRUE(tip.seen) << "the edit button without a web host shows a tip";
    EXPECT_EQ(tip.title, L"Tips");
    EXPECT_EQ(tip.lines, std::vector<std::wstring>{
                             L"No web service address is configured, so the recommendations cannot be shown."});

    // With one: the page of that host is loaded in the web dialog.
    ConfigureWebHost(dir, server.Url("/files/"));
    RunModal([&] { kittest::Click(edit, QPoint(12, 12)); });
    auto reqs = server.WaitRequests(1, 20000);
    ASSERT_FALSE(reqs.empty()) << "the web view asked the server for nothing";
    const std::string path = reqs[0]["path"].asString();
    EXPECT_EQ(path.rfind("/files/Index/Ad/VideoAd?param=", 0), 0u) << path;
    const Json::Value param = PageParam(path);
    EXPECT_EQ(param["u_id"].asString(), "u1") << path;
    EXPECT_EQ(param["dev"].asString(), "soui") << path;
    EXPECT_TRUE(param.isMember("function_module")) << path;
    EXPECT_TRUE(param.isMember("trigger_position")) << path;

    Main()->SelectPage(0);
}

// The caption's About command opens the About page of the web host; the
// page closes itself with its "jsAboutDlgNotify"(-1).
TEST(WebPages, TheCaptionsAboutCommandOpensTheAboutPage) {
    const fs::path dir = Folder();
    fs::create_directories(dir / "root");
    Write(dir / "root" / "About",
          "<html><body><div style='width:300px;height:200px'>about</div><script>"
          "setTimeout(function() { jsAboutDlgNotify(-1); }, 500);"
          "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));

    ConfigureWebHost(dir, "");
    ShownTip tip = TipOf([] { Main()->SendMessage(WM_COMMAND, 6, 0); });
    ASSERT_TRUE(tip.seen) << "About without a web host shows a tip";
    EXPECT_EQ(tip.lines, std::vector<std::wstring>{StrU82W(kNoHost)});

    ConfigureWebHost(dir, server.Url("/files/"));
    RunModal([] { Main()->SendMessage(WM_COMMAND, 6, 0); });
    auto reqs = server.WaitRequests(1, 20000);
    ASSERT_FALSE(reqs.empty()) << "the web view asked the server for nothing";
    const std::string path = reqs[0]["path"].asString();
    EXPECT_EQ(path.rfind("/files/Index/UserLogin/About?param=", 0), 0u) << path;
    const Json::Value param = PageParam(path);
    EXPECT_EQ(param["u_id"].asString(), "u1") << path;
    EXPECT_EQ(param["dev"].asString(), "soui") << path;
}

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // No GPU in the test session.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --single-process", 0);
    ombrilo::shell::PrepareWebEngine();
    SOUI::SApplication app(argc, argv, L"ClsOmbrilo");
    return ombrilo::shell::test::RunTestsOverMainWindow(
        app,
        [] {
            ombrilo::shell::InstallWebView();
            ombrilo::shell::InstallRecommendations();
        },
        [] { ombrilo::shell::ReleaseRecommendations(); });
}
