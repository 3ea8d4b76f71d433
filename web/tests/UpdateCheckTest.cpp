// The update check: numeric version order, the prompts, and the real updater
// program started with its command line.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/tests/TestDir.h"
#include "web/AccountModule.h"
#include "web/UpdateCheck.h"

using ombrilo::web::CompareVersion;
using ombrilo::web::UpdateTip;

namespace {

TEST(VersionTest, ComparesNumbersNotText) {
    struct Case {
        const wchar_t *a, *b;
        int result;
    } cases[] = {
        {L"4.0.10", L"4.0.9", 1},     {L"4.0.9", L"4.0.10", -1}, {L"1000", L"401", 1},
        {L"4.0", L"4.0.0", 0},        {L"4.1", L"4.0.99", 1},    {L"", L"0", 0},
        {L"4.0.9-beta", L"4.0.9", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(CompareVersion(c.a, c.b), c.result) << StrW2U8(c.a) << " " << StrW2U8(c.b);
}

class UpdateCheckTest : public TempDirTest {
protected:
    void Configure(const std::string& latest, const std::string& force) {
        WriteFile("config.ini", "[config]\nLatestVersion=" + latest + "\nForceUpdate=" + force + "\n");
        CAccountModule::Instance()->Init(L"", W("config.ini"));
        CAccountModule::Instance()->SetProductVersion(L"4.0.9");
        check.SetTipRunner([this](SOUI::HWND, const UpdateTip& tip) {
            tips.push_back(tip);
            return answer;
        });
        check.SetStarter([this](const std::wstring& program, const std::vector<std::wstring>& args) {
            started.push_back(args);
            return 0;
        });
        // An updater that installs, unless a case says otherwise.
        check.SetUpdaterProbe([](const std::wstring&) { return true; });
        check.SetPageOpener([this](const std::wstring& url) {
            opened.push_back(url);
            return true;
        });
    }
    CUpdateCheck check;
    std::vector<UpdateTip> tips;
    std::vector<std::vector<std::wstring>> started;
    std::vector<std::wstring> opened;
    int answer = 1;
};

TEST_F(UpdateCheckTest, NoNewerVersionGivesNoPrompt) {
    for (const char* latest : {"4.0.9", "4.0.8", "4.0.09"}) {
        Configure(latest, "");
        tips.clear();
        EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", false)) << latest;
        EXPECT_TRUE(tips.empty()) << latest;
        EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", true)) << latest;
        ASSERT_EQ(tips.size(), 1u) << latest;
        EXPECT_EQ(tips[0].line, L"当前已是最新版！");
        EXPECT_TRUE(tips[0].cancelText.empty());
    }
    EXPECT_TRUE(started.empty());
}

TEST_F(UpdateCheckTest, WithoutAnUpdateServiceTheManualCheckSaysSoInsteadOfLatest) {
    Configure("", "");
    EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", false));
    EXPECT_TRUE(tips.empty());
    EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", true));
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].line, L"未配置更新服务，无法检查更新。");
    EXPECT_TRUE(started.empty());
}

// The real updater beside the program installs nothing: a newer version,
// forced or not, never closes the program; the download page is offered
// when the configuration names one.
TEST_F(UpdateCheckTest, AnUpdaterThatCannotInstallNeverEndsTheProgram) {
    const std::wstring updater = StrU82W(std::string(OMBRILO_BIN_DIR) + "/VexoUp");
    EXPECT_FALSE(CUpdateCheck::UpdaterCanInstall(updater));
    EXPECT_FALSE(CUpdateCheck::UpdaterCanInstall(L"/nonexistent/VexoUp"));
    struct Case {
        const char* force;
        const char* page;
        int answer;
        size_t opens;
    } cases[] = {
        {"", "https://dl.invalid/get", 1, 1},
        {"1", "https://dl.invalid/get", 1, 1},
        {"1", "https://dl.invalid/get", 2, 0},
        {"", "", 1, 0},
    };
    for (const auto& c : cases) {
        Configure("5.1", c.force);
        WriteFile("config.ini", std::string("[config]\nLatestVersion=5.1\nForceUpdate=") + c.force +
                                    "\nDownloadUrl=" + c.page + "\n");
        CAccountModule::Instance()->Init(L"", W("config.ini"));
        CAccountModule::Instance()->SetProductVersion(L"4.0.9");
        check.SetUpdaterProbe(&CUpdateCheck::UpdaterCanInstall);
        check.SetUpdaterPath(updater);
        tips.clear();
        opened.clear();
        answer = c.answer;
        EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", false)) << c.force << c.page;
        EXPECT_TRUE(started.empty());
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_NE(tips[0].line.find(L"5.1"), std::wstring::npos);
        EXPECT_EQ(tips[0].cancelText.empty(), *c.page == 0);
        ASSERT_EQ(opened.size(), c.opens);
        if (c.opens) {
            EXPECT_EQ(opened[0], L"https://dl.invalid/get");
        }
    }
}

TEST_F(UpdateCheckTest, PromptAndForce) {
    struct Case {
        const char* force;
        int answer;
        bool started;
        bool cancelButton;
        int flag;
    } cases[] = {
        {"", 1, true, true, 1},   {"0", 2, false, true, 1}, {"", 0, false, true, 1},
        {"1", 2, true, false, 0},  // forced: starts even when the dialog was closed another way
        {"3", 1, true, false, 0},
    };
    for (const auto& c : cases) {
        Configure("4.0.10", c.force);
        tips.clear();
        started.clear();
        answer = c.answer;
        EXPECT_EQ(check.CheckUpdate(0, L"https://u.invalid/", false), c.started) << c.force << c.answer;
        ASSERT_EQ(tips.size(), 1u);
        EXPECT_EQ(tips[0].line, L"检测到新版本，是否关闭软件并更新？");
        EXPECT_EQ(tips[0].okText, L"更新");
        EXPECT_EQ(!tips[0].cancelText.empty(), c.cancelButton);
        EXPECT_EQ(tips[0].flag, c.flag);
        EXPECT_EQ(started.size(), c.started ? 1u : 0u);
    }
}

TEST_F(UpdateCheckTest, FailedStartIsShownAndGivesFalse) {
    Configure("5", "");
    check.SetStarter([](const std::wstring&, const std::vector<std::wstring>&) { return 2; });
    EXPECT_FALSE(check.CheckUpdate(0, L"https://u.invalid/", false));
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_EQ(tips[1].line, L"Error:无法启动更新器,2");
}

TEST(UpdaterArgsTest, InipathOnlyWhenNotTheDefault) {
    std::wstring app = L"/opt/x/ombrilo";
    auto args =
        CUpdateCheck::BuildUpdaterArgs(L"https://u/", L"V 1", app, 42, CUpdateCheck::GetDefaultConfigIniPath(app));
    std::vector<std::wstring> want = {L"/appfile=\"/opt/x/ombrilo\"", L"/oversea=\"1\"", L"/ppid=\"42\"",
                                      L"/urlbasemain=\"https://u/\"", L"/verinfo=\"V 1\""};
    EXPECT_EQ(args, want);
    args = CUpdateCheck::BuildUpdaterArgs(L"https://u/", L"V 1", app, 42, L"/etc/other.ini");
    ASSERT_EQ(args.size(), 6u);
    EXPECT_EQ(args[1], L"/inipath=\"/etc/other.ini\"");
}

TEST_F(UpdateCheckTest, TheUpdaterProgramGetsTheCommandLine) {
    Configure("4.0.10", "");
    CUpdateCheck real;
    real.SetTipRunner([](SOUI::HWND, const UpdateTip&) { return 1; });
    real.SetUpdaterPath(StrU82W(std::string(OMBRILO_BIN_DIR) + "/VexoUp"));
    // As an updater that installs would be started.
    real.SetUpdaterProbe([](const std::wstring&) { return true; });
    std::wstring log = GetLogFolder() + L"updater.log";
    std::filesystem::remove(StrW2U8(log));
    ASSERT_TRUE(real.CheckUpdate(0, L"https://u.invalid/app/", false));
    std::string text;
    for (int i = 0; i < 400 && (text = ReadFile(StrW2U8(log))).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    std::wstring exe;
    ASSERT_TRUE(GetExePath(exe));
    std::string want = "request: /appfile=\"" + StrW2U8(exe) + "\" /inipath=\"" + P("config.ini").string() +
                       "\" /oversea=\"1\" /ppid=\"" + std::to_string(getpid()) +
                       "\" /urlbasemain=\"https://u.invalid/app/\" /verinfo=\"Ombrilo 4.0.9 (Linux)\"\n";
    EXPECT_EQ(text, want);
}

}  // namespace
