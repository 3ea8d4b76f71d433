// Recommendations end to end: the page asks for a request and hears its
// progress through adStatus; what it heard comes back through the clipboard.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTimer>

#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "web/AccountModule.h"
#include "web/Recommend.h"
#include "web/tests/TestServer.h"

namespace {

class RecommendTest : public TempDirTest {};

TEST_F(RecommendTest, PageRequestReportsWaitingThenFinish) {
    WriteFile("root/VideoAd",
              "<html><body style='margin:0'><div style='width:300px;height:200px'>ad</div><script>"
              "var got = [];"
              "window.adStatus = function(s) { got.push(s);"
              "  if (s.indexOf(';finish;') > 0) { jsCopyTextData(got.join('|'));"
              "    setTimeout(function() { jsReommendDlg(0); }, 300); } };"
              "setTimeout(function() { jsReommendDlg(1, 7, 'a', 'b', 'c'); }, 300);"
              "</script></body></html>");
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false, dir / "root"));
    WriteFile("config.ini", "[service]\nWebHost=" + server.Url("/files/") + "\n[account]\nUserId=u\"1\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    QGuiApplication::clipboard()->setText(QString());

    CbllRecommend ctl;
    bool timedOut = false;
    QTimer::singleShot(60000, [&] {
        timedOut = true;
        if (ctl.GetOpenDialog()) ctl.GetOpenDialog()->EndDialog(-100);
    });
    EXPECT_EQ(ctl.ShowRecommendDialog(), 2);
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "7;waiting|7;finish;Open Successful");
    EXPECT_EQ(ctl.GetStatusCount(), 0u);  // the finished request left the map
    auto reqs = server.Requests();
    ASSERT_FALSE(reqs.empty());
    EXPECT_EQ(reqs[0]["path"].asString().rfind("/files/Index/Ad/VideoAd?param=", 0), 0u);
}

TEST(RecommendScriptTest, StatusTextIsAStringLiteral) {
    EXPECT_EQ(CbllRecommend::StatusScript(7, L"it's \"x\"\\"), L"adStatus(\"7;it's \\\"x\\\"\\\\\")");
    EXPECT_EQ(CbllRecommend::StatusScript(-1, L"</script>\n"), L"adStatus(\"-1;\\u003c/script>\\n\")");
}

}  // namespace
