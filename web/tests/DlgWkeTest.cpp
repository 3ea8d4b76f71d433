// The About dialog end to end: the local server serves the page, the page
// calls the native functions, and a page that never answers ends in the error
// view with a failure event sent to the configured address.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <string>
#include <vector>

#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "platform/soui/SGifPlayer.h"
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "web/AccountModule.h"
#include "web/DlgWke.h"
#include "web/WkeWebkit.h"
#include "web/tests/TestServer.h"

using namespace SOUI;

namespace {

// Screenshots for looking at the dialog, when asked for.
void Shot(const char* name) {
    const char* dir = std::getenv("OMBRILO_SHOT_DIR");
    if (!dir) return;
    QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(dir) + "/" + name + ".png");
}

class RecordingDlg : public SDlgWke {
public:
    CRect rectAtCommand;
    BOOL ProcessWindowMessage(HWND h, UINT m, WPARAM wp, LPARAM lp, LRESULT& r, DWORD id) override {
        if (m == UM_WKE_PAGE_CMD) {
            rectAtCommand = GetWindowRect();
            Shot("about");
        }
        return SDlgWke::ProcessWindowMessage(h, m, wp, lp, r, id);
    }
};

// What is wrong with the error view as shown: a text cut or wrapped, the
// sentence and its link on two lines, the failure mark stretched (blurred).
std::vector<std::string> ErrorViewProblems(SDlgWebBase& dlg) {
    std::vector<std::string> out;
    SWindow* view = dlg.FindChildByName(L"wnd_error");
    if (!view) return {"no error view"};
    const QRect room = QRect(QPoint(0, 0), view->size());
    for (const wchar_t* name : {L"txt_fail", L"btn_flush", L"btn_fail_cutomer"}) {
        SWindow* w = view->FindChildByName(name);
        if (!w) {
            out.push_back(WideToUtf8(name) + ": missing");
            continue;
        }
        const QRect at(w->mapTo(view, QPoint(0, 0)), w->size());
        const CSize need = w->MeasureText(w->GetWindowText());
        if (need.cx > w->width() || need.cy > w->height() || !room.contains(at))
            out.push_back(WideToUtf8(name) + " \"" + WideToUtf8(std::wstring(w->GetWindowText())) + "\" does not fit");
    }
    SWindow* text = view->FindChildByName(L"txt_fail");
    SWindow* link = view->FindChildByName(L"btn_flush");
    if (text && link && text->mapTo(view, QPoint(0, 0)).y() != link->mapTo(view, QPoint(0, 0)).y())
        out.push_back("the sentence and its link are on two lines");
    for (SWindow* w : view->GetChildren())
        if (w->IsClass(L"img") && w->GetSkin() && w->GetSkin()->GetSkinSize() != CSize(w->width(), w->height()))
            out.push_back("the failure mark is drawn at " + std::to_string(w->width()) + " px from a picture of " +
                          std::to_string(w->GetSkin()->GetSkinSize().cx));
    return out;
}

class DlgWkeTest : public TempDirTest {
protected:
    void TearDown() override {
        SWkeWebkit::SetLoadTimeoutMs(31000);
        TempDirTest::TearDown();
    }
};

TEST_F(DlgWkeTest, AboutPageTalksToTheProgramAndClosesWithEight) {
    // The page answers once it has the system information, after a pause in
    // which the dialog takes the page's size.
    WriteFile("root/About",
              "<html><body style='margin:0;background:#fff'><div style='width:600px;height:380px;"
              "font:20px sans-serif;padding:0'>About Ombrilo</div><script>"
              "var info = JSON.parse(jsGetSystemInfo());"
              "setTimeout(function(){ if (info.os) jsAboutDlgNotify(-1); }, 1500);"
              "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));
    WriteFile("config.ini", "[service]\nWebHost=" + server.Url("/files/") + "\n[account]\nUserId=u1\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));

    RecordingDlg dlg;
    dlg.SetPageKind(5);
    bool timedOut = false;
    QTimer::singleShot(60000, [&] {
        timedOut = true;
        dlg.EndDialog(-100);
    });
    int result = dlg.DoModal(0);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(result, 8);
    // Root padding (7 on each side) around the page's content.
    EXPECT_EQ(dlg.rectAtCommand.Width(), 600 + 14);
    EXPECT_EQ(dlg.rectAtCommand.Height(), 380 + 14);
    auto reqs = server.Requests();
    ASSERT_FALSE(reqs.empty());
    std::string path = reqs[0]["path"].asString();
    EXPECT_EQ(path.rfind("/files/Index/UserLogin/About?param=", 0), 0u) << path;
}

TEST_F(DlgWkeTest, NeverAnsweringPageShowsTheErrorViewAndReportsIt) {
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false));
    WriteFile("config.ini", "[config]\nReportSwitch=1\n[service]\nWebHost=" + server.Url("/hang/") +
                                "\nEventUrl=" + server.Url("/event") + "\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    SWkeWebkit::SetLoadTimeoutMs(1500);

    SDlgWke dlg;
    dlg.SetPageKind(5);
    bool errorShown = false, loadingAtStart = false, spinning = false;
    int spinnerFrames = 0;
    CRect errorRect;
    std::vector<std::string> errorLooks;
    QTimer::singleShot(300, [&] {
        loadingAtStart = dlg.IsLoadingShown();
        // The loading view plays the GIF drawn at build time.
        SWindow* view = dlg.FindChildByName(L"wnd_loading");
        auto* spinner = view ? view->findChild<SGifPlayer*>() : nullptr;
        spinning = spinner && spinner->IsPlaying();
        spinnerFrames = spinner && spinner->GetSkin() ? spinner->GetSkin()->GetStates() : 0;
    });
    QTimer::singleShot(100, [&] {
        kittest::WaitFor([&] { return dlg.IsErrorShown(); }, 20000);
        errorShown = dlg.IsErrorShown();
        errorRect = dlg.GetWindowRect();
        errorLooks = ErrorViewProblems(dlg);
        kittest::Pump(300);
        Shot("about-error");
        dlg.PostMessage(WM_CLOSE);
    });
    EXPECT_EQ(dlg.DoModal(0), 2);
    EXPECT_TRUE(loadingAtStart);
    EXPECT_TRUE(spinning);
    EXPECT_EQ(spinnerFrames, 8);
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(dlg.GetLastResult(), WKE_LOAD_TIMEOUT);
    // 160 x 160, wider where the English sentence needs it.
    EXPECT_GE(errorRect.Width(), 160);
    EXPECT_LE(errorRect.Width(), 320);
    EXPECT_EQ(errorRect.Height(), 160);
    EXPECT_TRUE(errorLooks.empty()) << ::testing::PrintToString(errorLooks);
    CAccountModule::Instance()->WaitEventsDelivered();
    bool sawEvent = false;
    for (const auto& r : server.WaitRequests(2, 5000))
        if (r["path"].asString() == "/event") {
            sawEvent = true;
            EXPECT_EQ(r["body"].asString().substr(r["body"].asString().size() - 7), "&kind=3");
        }
    EXPECT_TRUE(sawEvent);
}

TEST_F(DlgWkeTest, NoAddressShowsTheErrorViewAtOnce) {
    WriteFile("config.ini", "");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    SDlgWke dlg;
    dlg.SetPageKind(5);
    bool errorShown = false;
    QTimer::singleShot(200, [&] {
        errorShown = dlg.IsErrorShown();
        dlg.PostMessage(UM_WKE_PAGE_CMD, static_cast<WPARAM>(-3));
    });
    EXPECT_EQ(dlg.DoModal(0), -3);
    EXPECT_TRUE(errorShown);
}

}  // namespace
