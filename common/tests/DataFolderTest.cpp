#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "TestDir.h"
#include "common/AppParams.h"
#include "common/DataFolder.h"
#include "common/PathUtil.h"

#include <set>

class DataFolder : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* v :
             {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "XDG_RUNTIME_DIR"}) {
            const char* old = std::getenv(v);
            saved.emplace_back(v, old ? old : "");
        }
        setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [k, v] : saved) setenv(k.c_str(), v.c_str(), 1);
        TempDirTest::TearDown();
    }
    std::vector<std::pair<std::string, std::string>> saved;
};

TEST_F(DataFolder, EveryDataPathIsTheFolderOfItsKindPlusItsName) {
    std::wstring config = W("config/Ombrilo/"), data = W("data/Ombrilo/"), cache = W("cache/Ombrilo/"),
                 state = W("state/Ombrilo/");
    EXPECT_EQ(GetConfigFolder(), config);
    EXPECT_EQ(GetDataFolder(), data);
    EXPECT_EQ(GetCacheFolder(), cache);
    EXPECT_EQ(GetStateFolder(), state);
    const struct {
        std::wstring path, folder;
        const wchar_t* name;
    } paths[] = {
        {GetSettingIniPath(), config, L"setting.ini"},
        {GetFontSettingPath(), config, L"config-font.ini"},
        {GetKeyboardSettingPath(), config, L"config-keyboard.ini"},
        {GetDataConfigIniPath(), config, L"config.ini"},
        {GetWatermarkListPath(), data, L"data-wtmrks.xml"},
        {CAppParams::Instance()->GetFileListPath(), data, L"data-info-files.xml"},
        {CAppParams::Instance()->GetModeListPath(), data, L"data-info-modes.xml"},
        {CAppParams::Instance()->GetTimerQueuePath(), data, L"timer-queue-job.xml"},
        {GetWatermarkFolder(), data, L"watermark/"},
        {GetCookieFolder(), data, L"cookie/"},
        {GetCookieFilePath(), data, L"cookie/cookie.dat"},
        {GetDataTempFolder(), cache, L"temp/"},
        {CAppParams::Instance()->GetTimerLogPath(), state, L"timer-log.txt"},
        {GetLogFolder(), state, L"log/"},
    };
    for (const auto& p : paths) EXPECT_EQ(p.path, p.folder + p.name);
    EXPECT_EQ(CAppParams::Instance(), CAppParams::Instance());

    std::wstring prog = GetProgramFolder();
    EXPECT_EQ(prog + L"/" + GetPathFileName(CAppParams::Instance()->GetModulePath(), true),
              CAppParams::Instance()->GetModulePath());
    EXPECT_EQ(GetProgramConfigIniPath(), prog + L"/config.ini");
}

// Unset or relative variables fall back to the defaults under $HOME.
TEST_F(DataFolder, BaseFoldersFallBackToHome) {
    std::string home = std::getenv("HOME");
    const struct {
        XdgKind kind;
        const char* var;
        const char* fallback;
    } cases[] = {{XdgKind::Config, "XDG_CONFIG_HOME", "/.config"},
                 {XdgKind::Data, "XDG_DATA_HOME", "/.local/share"},
                 {XdgKind::Cache, "XDG_CACHE_HOME", "/.cache"},
                 {XdgKind::State, "XDG_STATE_HOME", "/.local/state"}};
    for (const auto& c : cases) {
        setenv(c.var, "relative/path", 1);
        EXPECT_EQ(XdgBaseFolder(c.kind), home + c.fallback) << c.var;
        unsetenv(c.var);
        EXPECT_EQ(XdgBaseFolder(c.kind), home + c.fallback) << c.var;
        setenv(c.var, "/x/y/", 1);
        EXPECT_EQ(XdgBaseFolder(c.kind), "/x/y") << c.var;
    }
    // The runtime folder has no default: only an absolute variable counts.
    setenv("XDG_RUNTIME_DIR", "/run/user/7/", 1);
    EXPECT_EQ(XdgRuntimeFolder(), "/run/user/7");
    setenv("XDG_RUNTIME_DIR", "run/user/7", 1);
    EXPECT_EQ(XdgRuntimeFolder(), "");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(XdgRuntimeFolder(), "");
}

TEST_F(DataFolder, VideosFolderFromEnvironmentOrUserDirs) {
    const char* old = std::getenv("XDG_VIDEOS_DIR");
    std::string keep = old ? old : "";
    setenv("XDG_VIDEOS_DIR", "/v/clips/", 1);
    EXPECT_EQ(GetMyVideosFolder(), L"/v/clips");
    unsetenv("XDG_VIDEOS_DIR");
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    std::string keepCfg = cfg ? cfg : "";
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    WriteFile("user-dirs.dirs", "# comment\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
    EXPECT_EQ(GetMyVideosFolder(), StrU82W(std::getenv("HOME")) + L"/Filme");
    setenv("XDG_CONFIG_HOME", keepCfg.c_str(), 1);
    if (old) setenv("XDG_VIDEOS_DIR", keep.c_str(), 1);
}

TEST_F(DataFolder, EnsureDataFoldersCreatesAllLevelsOnce) {
    EXPECT_FALSE(std::filesystem::exists(P("data")));
    EnsureDataFolders();
    for (const char* sub : {"config/Ombrilo", "data/Ombrilo", "cache/Ombrilo/temp", "data/Ombrilo/watermark",
                            "data/Ombrilo/cookie", "state/Ombrilo"})
        EXPECT_TRUE(std::filesystem::is_directory(P(sub))) << sub;
    WriteFile("cache/Ombrilo/temp/keep", "1");
    EnsureDataFolders();
    EXPECT_TRUE(std::filesystem::exists(P("cache/Ombrilo/temp/keep")));

    WriteFile("data/Ombrilo/watermark/welcome.mp3", "x");
    WriteFile("data/Ombrilo/watermark/other.mp3", "x");
    EXPECT_TRUE(DeleteWelcomeAudio());
    EXPECT_FALSE(std::filesystem::exists(P("data/Ombrilo/watermark/welcome.mp3")));
    EXPECT_TRUE(std::filesystem::exists(P("data/Ombrilo/watermark/other.mp3")));

    std::wstring log = MakeLogFilePath();
    EXPECT_EQ(log.rfind(GetLogFolder(), 0), 0u);
    EXPECT_EQ(log.size(), GetLogFolder().size() + 18);  // 14 digits + ".log"
    MakeDirTree(GetLogFolder());
    WriteLogFile("narrow text");
    std::vector<std::filesystem::path> logs;
    for (const auto& e : std::filesystem::directory_iterator(P("state/Ombrilo/log"))) logs.push_back(e.path());
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_EQ(ReadFile(logs[0]), "narrow text");
}

TEST_F(DataFolder, ScreenshotsInOneMillisecondGetDistinctPaths) {
    std::set<std::wstring> paths;
    for (int i = 0; i < 50; ++i) paths.insert(MakeScreenshotPathIn(wdir + L"shots/", L"PNG"));
    EXPECT_EQ(paths.size(), 50u);
    for (const auto& p : paths) {
        EXPECT_EQ(p.rfind(wdir + L"shots/screenshot_", 0), 0u) << StrW2U8(p);
        EXPECT_EQ(p.substr(p.size() - 4), L".png");
    }
    std::wstring first = *paths.begin();
    size_t stamp = (wdir + L"shots/screenshot_").size();
    EXPECT_EQ(first[stamp + 8], L'_');
    EXPECT_EQ(MakeScreenshotPathIn(wdir + L"x", L"JPG").substr(wdir.size() + 1, 12), L"/screenshot_");
}

TEST(AppParams, ModeNames) {
    const std::pair<const wchar_t*, int> cases[] = {
        {L"Full Screen", 0},       {L"Custom", 2},       {L"Webcam", 3}, {L"Split-screen Recording", 5}, {L"Audio", 6},
        {L"Window Recording", -1}, {L"full screen", -1}, {L"", -1}};
    for (const auto& [name, index] : cases) EXPECT_EQ(CAppParams::ModeNameToIndex(name), index);
}

TEST_F(DataFolder, SecondInstanceIsRefusedWhileTheFirstHoldsTheLock) {
    int toParent[2], toChild[2];
    ASSERT_EQ(pipe(toParent), 0);
    ASSERT_EQ(pipe(toChild), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        char c = CheckSingleInstance() ? 'y' : 'n';
        c = (c == 'n' && !CheckSingleInstance()) ? 'n' : 'x';  // the instance itself stays the instance
        (void)!write(toParent[1], &c, 1);
        (void)!read(toChild[0], &c, 1);  // hold the lock until told
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(toParent[0], &c, 1), 1);
    EXPECT_EQ(c, 'n');  // the first instance found no other
    EXPECT_TRUE(CheckSingleInstance());
    (void)!write(toChild[1], "q", 1);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_FALSE(CheckSingleInstance());  // the lock went with the first process
    EXPECT_TRUE(std::filesystem::exists(P("Ombrilo.lock")));
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]}) close(fd);
}
