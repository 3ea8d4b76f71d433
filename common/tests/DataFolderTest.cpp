#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TestDir.h"
#include "common/AppParams.h"
#include "common/DataFolder.h"
#include "common/PathUtil.h"

#include <functional>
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

// A lock that cannot be taken refuses the start instead of letting a second
// instance run beside the first: a folder, a link or a pipe where the lock
// file belongs.
TEST_F(DataFolder, AnUnusableLockRefusesTheStart) {
    const std::string lock = (dir / "Ombrilo.lock").string();
    WriteFile("elsewhere", "");
    const struct {
        const char* name;
        std::function<void()> prepare;
    } cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(lock); }},
        {"a link", [&] { std::filesystem::create_symlink(dir / "elsewhere", lock); }},
        {"a dangling link", [&] { std::filesystem::create_symlink(dir / "nowhere", lock); }},
        {"a pipe", [&] { ASSERT_EQ(mkfifo(lock.c_str(), 0600), 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(lock);
        c.prepare();
        int fd = -1;
        std::string why;
        EXPECT_EQ(LockInstanceFile(lock, fd, &why), InstanceLock::Failed);
        EXPECT_EQ(fd, -1);
        EXPECT_EQ(why.rfind(lock + ": ", 0), 0u) << why;
        if (fd >= 0) close(fd);
    }
    // Nothing was made through the links.
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));
    // A plain file is locked once, then held.
    std::filesystem::remove_all(lock);
    int first = -1, second = -1;
    EXPECT_EQ(LockInstanceFile(lock, first, nullptr), InstanceLock::Acquired);
    EXPECT_GE(first, 0);
    EXPECT_EQ(LockInstanceFile(lock, second, nullptr), InstanceLock::HeldByOther);
    EXPECT_EQ(second, -1);
    close(first);
}

// Without $XDG_RUNTIME_DIR the instance socket lives in a folder of ours in
// the temporary folder; one that someone else made first (another owner, a
// wider mode, a link) is not used.
TEST_F(DataFolder, PrivateRuntimeFolderIsOursOrNothing) {
    const char* oldTmp = std::getenv("TMPDIR");
    const std::string keepTmp = oldTmp ? oldTmp : "";
    // With the variable, the session's folder is used as it is.
    EXPECT_EQ(PrivateRuntimeFolder(), dir.string());

    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", (dir / "tmp").c_str(), 1);
    std::filesystem::create_directory(dir / "tmp");
    const std::filesystem::path own = dir / "tmp" / ("ombrilo-" + std::to_string(getuid()));
    // A umask that would take the owner's bits does not leave it unusable.
    const mode_t oldMask = umask(0277);
    std::string why;
    EXPECT_EQ(PrivateRuntimeFolder(&why), own.string()) << why;
    umask(oldMask);
    struct stat st {};
    ASSERT_EQ(lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(PrivateRuntimeFolder(), own.string());  // found again as it is

    const struct {
        const char* name;
        std::function<bool()> prepare;  // false: cannot be arranged here
    } refused[] = {
        {"mode 0755",
         [&] {
             std::filesystem::create_directory(own);
             return chmod(own.c_str(), 0755) == 0;
         }},
        {"mode 0777",
         [&] {
             std::filesystem::create_directory(own);
             return chmod(own.c_str(), 0777) == 0;
         }},
        {"a link to a private folder of ours",
         [&] {
             std::filesystem::create_directory(dir / "theirs");
             chmod((dir / "theirs").c_str(), 0700);
             std::filesystem::create_directory_symlink(dir / "theirs", own);
             return true;
         }},
        {"a plain file",
         [&] {
             WriteFile("tmp/ombrilo-" + std::to_string(getuid()), "x");
             return chmod(own.c_str(), 0700) == 0;
         }},
        {"another owner",
         [&] {
             std::filesystem::create_directory(own);
             chmod(own.c_str(), 0700);
             // Only root can give a folder away.
             return getuid() == 0 && chown(own.c_str(), 65534, 65534) == 0;
         }},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(own);
        std::filesystem::remove_all(dir / "theirs");
        if (!c.prepare()) {
            std::printf("skipped: %s cannot be arranged by this user\n", c.name);
            continue;
        }
        why.clear();
        EXPECT_EQ(PrivateRuntimeFolder(&why), "");
        EXPECT_NE(why.find(own.string()), std::string::npos) << why;
    }
    if (oldTmp)
        setenv("TMPDIR", keepTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
}
