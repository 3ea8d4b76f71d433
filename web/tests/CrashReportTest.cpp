// A real crash in a child process, and its report sent on the next start.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>

#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "web/AccountModule.h"
#include "web/BLLDumpCatchUpload.h"
#include "web/CatchHelperDll.h"
#include "web/tests/TestServer.h"

namespace {

std::string Decode(const std::string& s) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(s)).toStdString();
}

int RunProbe(const std::vector<std::string>& args, int* signal = nullptr) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        std::string exe = std::string(OMBRILO_BIN_DIR) + "/tests/web_crash_probe";
        argv.push_back(exe.data());
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (signal) *signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> PendingReports() {
    std::vector<std::string> out;
    std::string dir = StrW2U8(CCatchHelperDll::GetReportFolder());
    if (std::filesystem::exists(dir))
        for (const auto& e : std::filesystem::directory_iterator(dir)) out.push_back(e.path().string());
    return out;
}

class CrashReportTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::remove_all(StrW2U8(CCatchHelperDll::GetReportFolder()));
    }
};

TEST_F(CrashReportTest, CrashIsReportedOnceOnTheNextStart) {
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", true));
    WriteFile("config.ini", "[service]\nCrashReportHost=" + server.Base() + "/\nCaFile=" + server.CertPath() +
                                "\n[account]\nUserId=u&1=2\n");

    int sig = 0;
    RunProbe({"crash"}, &sig);
    ASSERT_EQ(sig, SIGSEGV);
    auto reports = PendingReports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(std::filesystem::status(reports[0]).permissions() & std::filesystem::perms::others_read,
              std::filesystem::perms::none);
    std::string report = ReadFile(reports[0]);
    EXPECT_EQ(report.rfind("signal=11 code=", 0), 0u) << report;
    // In the state folder, with the version, both threads' stacks and the log's last lines.
    EXPECT_EQ(reports[0].rfind(StrW2U8(GetStateFolder()), 0), 0u) << reports[0];
    EXPECT_NE(report.find("\nversion=" OMBRILO_VERSION "\n"), std::string::npos) << report;
    size_t crashed = report.find("\n-- crashed thread ");
    ASSERT_NE(crashed, std::string::npos) << report;
    EXPECT_NE(report.find("web_crash_probe", crashed), std::string::npos) << report;
    size_t other = report.find("\n-- thread ", crashed);
    ASSERT_NE(other, std::string::npos) << report;
    EXPECT_EQ(report.find("did not answer", other), std::string::npos) << report;
    size_t tail = report.find("\n-- log tail --\n", other);
    ASSERT_NE(tail, std::string::npos) << report;
    EXPECT_NE(report.find("the last line before the crash", tail), std::string::npos) << report;

    ASSERT_EQ(RunProbe({"start", P("config.ini").string()}), 0);
    auto reqs = server.WaitRequests(1);
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(reqs[0]["method"].asString(), "POST");
    EXPECT_EQ(reqs[0]["path"].asString(), "/DoLoadLog.php");
    std::string body = reqs[0]["body"].asString();
    std::vector<std::pair<std::string, std::string>> fields;
    for (size_t at = 0; at <= body.size();) {
        size_t amp = body.find('&', at);
        std::string pair = body.substr(at, amp == std::string::npos ? std::string::npos : amp - at);
        size_t eq = pair.find('=');
        ASSERT_NE(eq, std::string::npos) << body;
        fields.push_back({pair.substr(0, eq), Decode(pair.substr(eq + 1))});
        if (amp == std::string::npos) break;
        at = amp + 1;
    }
    ASSERT_EQ(fields.size(), 4u) << body;
    EXPECT_EQ(fields[0].first, "exception");
    EXPECT_EQ(fields[1].first, "mcode");
    EXPECT_EQ(fields[2].first, "uid");
    EXPECT_EQ(fields[3].first, "vform");
    EXPECT_EQ(fields[0].second.rfind(report, 0), 0u);
    EXPECT_NE(fields[0].second.find("ExceptionCode:0x0000000b,"), std::string::npos);
    EXPECT_EQ(fields[2].second, "u&1=2");
    EXPECT_EQ(fields[1].second, StrW2U8(CAccountModule::Instance()->GetProductInfo()->GetMachineCode()));
    EXPECT_TRUE(PendingReports().empty());

    // Nothing pending any more: the next start sends nothing.
    ASSERT_EQ(RunProbe({"start", P("config.ini").string()}), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(CrashReportTest, WithoutAnHttpsAddressNothingIsSentAndTheReportStays) {
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", false));
    for (std::string host : {std::string(), server.Base()}) {
        WriteFile("config.ini", "[service]\nCrashReportHost=" + host + "\n");
        int sig = 0;
        RunProbe({"crash"}, &sig);
        ASSERT_EQ(sig, SIGSEGV);
        ASSERT_EQ(RunProbe({"start", P("config.ini").string()}), 0);
    }
    EXPECT_EQ(PendingReports().size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_TRUE(server.Requests().empty());
}

// A report counts as sent only when the server took it: a refusing server,
// an untrusted certificate or nobody listening leave it for the next start,
// which sends it once the server accepts.
TEST_F(CrashReportTest, AFailedUploadKeepsTheReportForTheNextStart) {
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", true));
    int sig = 0;
    RunProbe({"crash"}, &sig);
    ASSERT_EQ(sig, SIGSEGV);
    ASSERT_EQ(PendingReports().size(), 1u);

    // A port on which nobody listens: bound, then closed.
    std::string closedPort;
    {
        webtest::TestServer gone;
        ASSERT_TRUE(gone.Start(dir / "gone", true));
        closedPort = gone.Base();
    }
    struct Case {
        const char* what;
        std::string host;
        std::string ca;
        size_t requests;  // what the test server sees in total afterwards
    };
    const Case cases[] = {
        {"server answers 503", server.Base() + "/status/503", server.CertPath(), 1},
        {"server answers 403", server.Base() + "/status/403", server.CertPath(), 2},
        {"certificate not trusted", server.Base(), "", 2},
        {"nobody listening", closedPort, server.CertPath(), 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile("config.ini", "[service]\nCrashReportHost=" + c.host + "\nCaFile=" + c.ca + "\n");
        ASSERT_EQ(RunProbe({"start", P("config.ini").string()}), 0);
        server.WaitRequests(c.requests);
        EXPECT_EQ(server.Requests().size(), c.requests);
        EXPECT_EQ(PendingReports().size(), 1u) << "the report was dropped although the server did not take it";
    }

    WriteFile("config.ini", "[service]\nCrashReportHost=" + server.Base() + "\nCaFile=" + server.CertPath() + "\n");
    ASSERT_EQ(RunProbe({"start", P("config.ini").string()}), 0);
    auto reqs = server.WaitRequests(3);
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[2]["path"].asString(), "/DoLoadLog.php");
    EXPECT_TRUE(PendingReports().empty());
}

TEST_F(CrashReportTest, OneUploadPerProcessAndReportParsing) {
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(dir / "server", true));
    WriteFile("config.ini", "[service]\nCrashReportHost=" + server.Base() + "\nCaFile=" + server.CertPath() + "\n");
    CAccountModule::Instance()->Init(L"", W("config.ini"));
    CBLLDumpCatchUpload upload;
    EXPECT_EQ(upload.OnCrash(nullptr, "only the text"), 1);
    // Not sent, so not handled: the second report stays for a later start.
    EXPECT_EQ(upload.OnCrash(nullptr, "second"), 0);
    auto reqs = server.WaitRequests(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(reqs[0]["body"].asString().rfind("exception=only%20the%20text&", 0), 0u);

    CrashRecord r;
    EXPECT_TRUE(CCatchHelperDll::ParseReport("signal=7 code=2 address=0xdeadbeef pid=9\nframes", r));
    EXPECT_EQ(r.signal, 7);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.address, 0xdeadbeefu);
    EXPECT_FALSE(CCatchHelperDll::ParseReport("garbage", r));
}

}  // namespace
