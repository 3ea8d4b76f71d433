// The local account module and the usage events, against real configuration
// files and the local test server.
#include <gtest/gtest.h>

#include <QByteArray>

#include "common/Base64Ex.h"
#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "web/AccountModule.h"
#include "web/BLLEventReport.h"
#include "web/RecordEventReport.h"
#include "web/tests/TestServer.h"

using namespace ombrilo::web;

namespace {

class AccountTest : public TempDirTest {
protected:
    void UseConfig(const std::string& text) {
        WriteFile("config.ini", text);
        CAccountModule::Instance()->Init(L"", W("config.ini"));
    }
    CAccountModule* M() { return CAccountModule::Instance(); }
};

TEST_F(AccountTest, ConfigurationAnswersComeFromTheFile) {
    UseConfig(
        "[config]\nLatestVersion= 4.0.10 \nAdEnabled=1\nReportSwitch=true\nForceUpdate=2\n"
        "kfurl=https://help.example.invalid/\nHomePageUrl=file:///etc/passwd\n"
        "[account]\nUserId=u-1\n");
    IAccountConfig* c = M()->GetConfig();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetLatestVersion(), L"4.0.10");
    EXPECT_TRUE(c->IsAdEnabled());
    EXPECT_EQ(c->GetReportSwitch(), L"true");  // as stored: the caller decides
    EXPECT_EQ(c->GetValue(L"ForceUpdate"), L"2");
    EXPECT_EQ(c->GetValue(L"kfurl"), L"https://help.example.invalid/");
    EXPECT_EQ(c->GetValue(L"jcurl"), L"");
    EXPECT_EQ(c->GetHomePageUrl(), L"");  // only web addresses are handed out
    EXPECT_EQ(M()->GetAccount()->GetUserId(), L"u-1");

    // A missing file answers with defaults and no address at all.
    CAccountModule::Instance()->Init(L"", W("nothing/config.ini"));
    EXPECT_EQ(c->GetLatestVersion(), L"");
    EXPECT_FALSE(c->IsAdEnabled());
    EXPECT_EQ(M()->GetHost(), L"");
    EXPECT_EQ(M()->GetAboutPageUrl(), L"");
}

TEST_F(AccountTest, ProductAnswersHideTheMachineIdentifier) {
    UseConfig("");
    IAccountProduct* p = M()->GetProductInfo();
    std::wstring code = p->GetMachineCode();
    std::string machineId = ReadFile("/etc/machine-id");
    if (!machineId.empty()) {
        EXPECT_EQ(code.size(), 32u);
        EXPECT_EQ(StrW2U8(code).find(machineId.substr(0, 32)), std::string::npos);
        EXPECT_EQ(code, p->GetMachineCode());
    }
    EXPECT_NE(p->GetVersionInfo().find(p->GetVersion()), std::wstring::npos);
    std::wstring info = M()->GetWebPage()->GetSystemInfo();
    std::map<std::string, std::string> flat;
    EXPECT_TRUE(ParseFlat(StrW2U8(info), flat)) << StrW2U8(info);
}

TEST_F(AccountTest, PageAddressesEncodeTheirParameters) {
    IAccountWebPage* w = M()->GetWebPage();
    EXPECT_EQ(w->BuildPageUrl(L"{\"a\":\"b c&d\"}", L"Index/X?", L"https://h.invalid"),
              L"https://h.invalid/Index/X?param=%7B%22a%22%3A%22b%20c%26d%22%7D");
    EXPECT_EQ(w->BuildPageUrl(L"{}", L"Index/X?", L""), L"");
    EXPECT_EQ(w->BuildPageUrl(L"{}", L"Index/X?", L"file:///tmp/"), L"");
    // Plain http only to this machine.
    EXPECT_EQ(w->BuildPageUrl(L"{}", L"Index/X?", L"http://h.invalid/"), L"");

    // A quote in the user id stays inside its JSON string.
    UseConfig("[service]\nWebHost=http://127.0.0.1:9/\n[account]\nUserId=a\"b\\\n");
    std::wstring url = M()->GetAboutPageUrl();
    const std::wstring prefix = L"http://127.0.0.1:9/Index/UserLogin/About?param=";
    ASSERT_EQ(url.substr(0, prefix.size()), prefix);
    std::string json =
        QByteArray::fromPercentEncoding(QByteArray::fromStdString(StrW2U8(url.substr(prefix.size())))).toStdString();
    EXPECT_EQ(json, "{\"u_id\":\"a\\\"b\\\\\",\"theme\":\"default\",\"dev\":\"soui\"}");
    std::map<std::string, std::string> flat;
    ASSERT_TRUE(ParseFlat(json, flat));
    EXPECT_EQ(flat["u_id"], "a\"b\\");
}

std::vector<std::wstring> g_opened;
bool RecordOpen(const std::wstring& url) {
    g_opened.push_back(url);
    return true;
}

TEST(WebUrlTest, OnlyHttpAndHttpsAreOpened) {
    struct Case {
        const wchar_t* url;
        bool ok;
    } cases[] = {
        {L"https://a.invalid/x", true},
        {L"HTTP://a.invalid", true},
        {L"http://", false},
        {L"file:///etc/passwd", false},
        {L"javascript:alert(1)", false},
        {L"/usr/bin/xterm", false},
        {L"ftp://a.invalid", false},
        {L"", false},
        {L"https://a\n.invalid", false},
    };
    SetWebUrlOpener(&RecordOpen);
    for (const auto& c : cases) {
        g_opened.clear();
        EXPECT_EQ(IsWebUrl(c.url), c.ok) << StrW2U8(c.url);
        EXPECT_EQ(OpenWebUrl(c.url), c.ok) << StrW2U8(c.url);
        EXPECT_EQ(g_opened.size(), c.ok ? 1u : 0u);
    }
    SetWebUrlOpener(nullptr);
}

// Data leaves the machine only over https; plain http only to this machine.
// Pages get the page functions only from the configured host's origin.
TEST_F(AccountTest, ServiceAddressesNeedHttpsAndPagesTheHostsOrigin) {
    struct Case {
        const wchar_t* url;
        bool service;
    } cases[] = {
        {L"https://a.invalid/x", true},
        {L"http://a.invalid/x", false},
        {L"http://127.0.0.1:8080/", true},
        {L"http://127.9.8.7/", true},
        {L"http://localhost:1/", true},
        {L"http://[::1]:5/", true},
        {L"http://127.0.0.1.a.invalid/", false},
        {L"http://128.0.0.1/", false},
        {L"http://10.0.0.1/", false},
        {L"ftp://127.0.0.1/", false},
        {L"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(ombrilo::web::IsServiceUrl(c.url), c.service) << StrW2U8(c.url);

    UseConfig("[service]\nWebHost=https://h.invalid:8443/base/\n");
    struct PageCase {
        const wchar_t* url;
        bool trusted;
    } pages[] = {
        {L"https://h.invalid:8443/Index/About?x", true},
        {L"https://H.INVALID:8443/", true},
        {L"https://h.invalid/", false},
        {L"http://h.invalid:8443/", false},
        {L"https://evil.invalid:8443/", false},
        {L"https://h.invalid:8443.evil.invalid/", false},
        {L"file:///etc/passwd", false},
    };
    for (const auto& c : pages) EXPECT_EQ(ombrilo::web::IsTrustedPageUrl(c.url), c.trusted) << StrW2U8(c.url);
    // A plain http host elsewhere is no trusted origin at all.
    UseConfig("[service]\nWebHost=http://h.invalid/\n");
    EXPECT_FALSE(ombrilo::web::IsTrustedPageUrl(L"http://h.invalid/x"));
    UseConfig("");
    EXPECT_FALSE(ombrilo::web::IsTrustedPageUrl(L"https://h.invalid/x"));
}

class EventTest : public AccountTest {
protected:
    void StartWithSwitch(const std::string& reportSwitch) {
        ASSERT_TRUE(server.Start(dir / "server", false));
        UseConfig("[config]\nReportSwitch=" + reportSwitch + "\n[service]\nEventUrl=" + server.Url("/event") + "\n");
    }
    webtest::TestServer server;
};

TEST_F(EventTest, PageLoadFailureEventReachesTheServerExactly) {
    StartWithSwitch("1");
    CBLLEventReport::Instance()->ReportPageLoadFail(L"https://a.invalid/页");
    M()->WaitEventsDelivered();
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    std::string body = reqs[0]["body"].asString();
    std::string b64 = StrW2U8(CBase64Ex().EncodeWide(L"https://a.invalid/页"));
    EXPECT_EQ(body, "data=" +
                        UrlEncode("{\"button\":\"\",\"ext_data\":{\"describe\":\"load_web_page_fail\",\"url\":\"" +
                                      b64 + "\"},\"type\":\"process\",\"window\":\"\"}",
                                  0) +
                        "&kind=3");
}

TEST_F(EventTest, NothingIsSentUnlessTheSwitchIsExactlyOne) {
    ASSERT_TRUE(server.Start(dir / "server", false));
    for (const char* value : {"true", "0", "01", "1x", ""}) {
        // The profile reader trims blanks, so "1 " cannot come from the file.
        UseConfig(std::string("[config]\nReportSwitch=") + value + "\n[service]\nEventUrl=" + server.Url("/event") +
                  "\n");
        EXPECT_FALSE(CBLLEventReport::Instance()->IsEnabled()) << value;
        CBLLEventReport::Instance()->ReportPageLoadFail(L"https://a.invalid/");
        EXPECT_FALSE(CRecordEventReport().ReportRecordDone(RecordDoneFacts{}));
    }
    M()->WaitEventsDelivered();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(StrW2U8(GetLogFolder() + L"usage-events.jsonl")));
}

TEST_F(EventTest, WithoutAnAddressEventsStayInALocalFile) {
    UseConfig("[config]\nReportSwitch=1\n");
    std::filesystem::remove(StrW2U8(GetLogFolder() + L"usage-events.jsonl"));
    RecordDoneFacts f;
    f.durationText = L"00:00:05";
    ASSERT_TRUE(CRecordEventReport().ReportRecordDone(f));
    std::string lines = ReadFile(StrW2U8(GetLogFolder() + L"usage-events.jsonl"));
    std::map<std::string, std::string> flat;
    ASSERT_TRUE(ParseFlat(lines.substr(0, lines.find('\n')), flat)) << lines;
    EXPECT_EQ(flat["kind"], "1");
    EXPECT_NE(flat["data"].find("\"recording_time\":\"00:00:05\""), std::string::npos);
}

TEST(RecordEventTest, RecordDoneEventFields) {
    RecordDoneFacts f;
    f.modeType = 2;
    f.canvasWidth = 1281;
    f.canvasHeight = 721;
    f.resolutionId = 0;
    f.resolutionScale = 0.5f;
    f.resolutionKey = L"1/2self_adaptation";
    f.videoFormat = L"mp4";
    f.qualityKey = L"High";
    f.videoFps = 30;
    f.audioQuality = 128;
    f.audioSampleRate = 48000;
    f.compatMonitor = 1;
    f.durationText = L"00:01:02";
    f.watermarkEnable = 1;
    f.watermarks = {{4, false}, {5, true}, {5, false}, {5, false}, {3, false}};
    EXPECT_EQ(CRecordEventReport::BuildRecordDone(f).Write(),
              "{\"button\":\"\",\"ext_data\":{\"audio_quality\":\"128.000000kbps\",\"coding_acceleration\":\"0\","
              "\"compatibility_mode\":\"1\",\"custom_resolution\":\"640x360\",\"frame_rate\":\"30fps\","
              "\"function_module\":\"custom_area\",\"output_format\":\"mp4\",\"recording_time\":\"00:01:02\","
              "\"sampling_rate\":\"48000Hz\",\"video_quality\":\"hd\",\"video_resolution\":\"1/2self_adaptation\","
              "\"watermark\":\"time(1)、pic(1)、text(2)\"},\"type\":\"process\",\"window\":\"\"}");

    struct Case {
        int mode, presetId, wtmark;
        const char* module;
        const char* custom;
        const char* watermark;
    } cases[] = {
        {4, -1, 1, "other", "1281x721", "time(1)、pic(1)、text(2)"},
        {6, 3, 1, "sound", "", "time(1)、pic(1)、text(2)"},
        {1, -1, 0, "application_window", "1281x721", "time(0)、pic(0)、text(0)"},
        {9, 1, 0, "other", "", "time(0)、pic(0)、text(0)"},
    };
    for (const auto& c : cases) {
        f.modeType = c.mode;
        f.resolutionId = c.presetId;
        f.watermarkEnable = c.wtmark;
        std::map<std::string, std::string> flat;
        Json::Value v;
        Json::CharReaderBuilder b;
        std::string text = CRecordEventReport::BuildRecordDone(f).Write(), errs;
        std::istringstream in(text);
        ASSERT_TRUE(Json::parseFromStream(b, in, &v, &errs));
        EXPECT_EQ(v["ext_data"]["function_module"].asString(), c.module) << c.mode;
        EXPECT_EQ(v["ext_data"]["custom_resolution"].asString(), c.custom) << c.mode;
        EXPECT_EQ(v["ext_data"]["watermark"].asString(), c.watermark) << c.mode;
    }
}

}  // namespace
