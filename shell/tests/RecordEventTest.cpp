// The usage event after a finished recording, as the program wires it: the
// business object's finished file reaches a local HTTPS server named in the
// configuration, whose self-signed certificate the configuration trusts.
#include <gtest/gtest.h>
#include <json/json.h>

#include <QByteArray>
#include <chrono>
#include <thread>

#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "core/BllMain.h"
#include "core/FileSetting.h"
#include "modes/ModeRecordHost.h"
#include "shell/ProgramWiring.h"
#include "web/AccountModule.h"
#include "web/tests/TestServer.h"

namespace {

class RecordEventTest : public TempDirTest {
protected:
    void TearDown() override {
        CBllMain::SetRecordDoneReporter(nullptr);
        CBllMain::Release();
        TempDirTest::TearDown();
    }
    void Finish(const std::wstring& time) {
        CRecordedFileInfo info;
        info.path = W("clip.mp4");
        info.seconds = 5;
        info.time = time;
        info.date = L"2026/12/17/ 21:00:00";
        info.size = L"1.00MB";
        CBllMain::Instance()->AddRecordedFile(info);
        CAccountModule::Instance()->WaitEventsDelivered();
    }
};

std::map<std::string, std::string> Form(const std::string& body) {
    std::map<std::string, std::string> out;
    for (size_t at = 0; at <= body.size();) {
        size_t amp = body.find('&', at);
        std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        if (eq != std::string::npos)
            out[pair.substr(0, eq)] =
                QByteArray::fromPercentEncoding(QByteArray::fromStdString(pair.substr(eq + 1))).toStdString();
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    return out;
}

TEST_F(RecordEventTest, AFinishedRecordingSendsItsEventOverVerifiedHttps) {
    webtest::TestServer server, stranger;
    ASSERT_TRUE(server.Start(dir / "server", true));
    ASSERT_TRUE(stranger.Start(dir / "stranger", true));
    ombrilo::shell::InstallRecordEvents();
    CBllMain::Instance()->GetSetting()->video_fps = 30;

    WriteFile("config.ini", "[config]\nReportSwitch=1\n[service]\nEventUrl=" + server.Url("/event") +
                                "\nCaFile=" + server.CertPath() + "\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    Finish(L"00:00:05");
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    EXPECT_EQ(reqs[0]["path"].asString(), "/event");
    auto form = Form(reqs[0]["body"].asString());
    EXPECT_EQ(form["kind"], "1");
    Json::Value data;
    ASSERT_TRUE(Json::Reader().parse(form["data"], data)) << form["data"];
    EXPECT_EQ(data["type"].asString(), "process");
    EXPECT_EQ(data["ext_data"]["recording_time"].asString(), "00:00:05");
    EXPECT_EQ(data["ext_data"]["frame_rate"].asString(), "30fps");
    EXPECT_FALSE(data["ext_data"]["function_module"].asString().empty());
    EXPECT_EQ(data["ext_data"]["watermark"].asString(), "time(0)、pic(0)、text(0)");

    // Certificate checks stay on: a server whose certificate the
    // configuration does not name gets nothing.
    WriteFile("config.ini", "[config]\nReportSwitch=1\n[service]\nEventUrl=" + stranger.Url("/event") +
                                "\nCaFile=" + server.CertPath() + "\n");
    Finish(L"00:00:06");
    // With reporting off nothing is sent.
    WriteFile("config.ini", "[config]\nReportSwitch=0\n[service]\nEventUrl=" + server.Url("/event") +
                                "\nCaFile=" + server.CertPath() + "\n");
    Finish(L"00:00:07");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(stranger.Requests().empty());
    EXPECT_EQ(server.Requests().size(), 1u);
}

}  // namespace
