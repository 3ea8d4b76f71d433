// The program's stored files: size limits and links on load, modes and links
// on save, save failures told once, logs that never write through a link,
// and left-over temporaries of a killed save.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "TestDir.h"
#include "common/FileIni.h"
#include "common/FileKeyboard.h"
#include "common/FileLog.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/RegistryEx.h"
#include "common/StoredFile.h"

namespace fs = std::filesystem;
using namespace ombrilo;

namespace {

class StoredFiles : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        for (const char* var : {"XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            if (const char* v = std::getenv(var)) savedEnv.emplace_back(var, v);
        SetStoredFileHandler([](const StoredFileNotice&) {});  // what earlier tests left
        SetStoredFileHandler([this](const StoredFileNotice& n) { notices.push_back(n); });
    }
    void TearDown() override {
        SetStoredFileHandler(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        unsetenv("XDG_STATE_HOME");
        for (const auto& [var, value] : savedEnv) setenv(var.c_str(), value.c_str(), 1);
        TempDirTest::TearDown();
    }
    unsigned ModeOf(const std::string& rel) const {
        struct stat st {};
        return lstat(P(rel).c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
    }
    // Paths beside rel that a file was set aside or copied to.
    std::vector<fs::path> KeptCopies(const std::string& rel) const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(P(rel).parent_path()))
            if (e.path().filename().string().rfind(P(rel).filename().string() + ".damaged-", 0) == 0)
                out.push_back(e.path());
        return out;
    }
    std::vector<StoredFileNotice> notices;
    std::vector<std::pair<std::string, std::string>> savedEnv;
};

// Whether the immutable flag can be set here (root on a file system that has it).
bool CanMakeImmutable(const fs::path& file) {
    if (geteuid() != 0) return false;
    std::string cmd = "chattr +i '" + file.string() + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    return true;
}
void ClearImmutable(const fs::path& file) {
    std::string cmd = "chattr -i '" + file.string() + "' 2>/dev/null";
    (void)!std::system(cmd.c_str());
}

}  // namespace

TEST_F(StoredFiles, ReadingHonoursTheLimitAndNeverFollowsALink) {
    WriteFile("secret", "not the program's");
    WriteFile("ok", "abc");
    WriteFile("big", std::string(101, 'x'));
    fs::create_symlink(P("secret"), P("link"));
    fs::create_directory(P("folder"));
    ASSERT_EQ(mkfifo(P("fifo").c_str(), 0600), 0);
    const struct {
        const char* name;
        StoredRead read;
        StoredFileReason why;
        const char* content;
    } cases[] = {
        {"ok", StoredRead::Ok, StoredFileReason::None, "abc"},
        {"none", StoredRead::Missing, StoredFileReason::None, ""},
        {"big", StoredRead::Unusable, StoredFileReason::TooLarge, ""},
        {"link", StoredRead::Unusable, StoredFileReason::NotAFile, ""},
        {"folder", StoredRead::Unusable, StoredFileReason::NotAFile, ""},
        {"fifo", StoredRead::Unusable, StoredFileReason::NotAFile, ""},
    };
    for (const auto& c : cases) {
        std::string out = "left over";
        StoredFileReason why = StoredFileReason::Unreadable;
        EXPECT_EQ(ReadStoredFile(P(c.name).string(), 100, out, &why), c.read) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(out, c.content) << c.name;
    }
}

TEST_F(StoredFiles, SavesKeepTheModeAndReplaceALinkWithoutTouchingItsTarget) {
    WriteFile("private.xml", "old");
    fs::permissions(P("private.xml"), fs::perms(0600));
    ASSERT_TRUE(SaveStoredFile(P("private.xml").string(), "new"));
    EXPECT_EQ(ModeOf("private.xml"), 0600u);
    EXPECT_EQ(ReadFile(P("private.xml")), "new");

    WriteFile("shared.xml", "old");
    fs::permissions(P("shared.xml"), fs::perms(0640));
    ASSERT_TRUE(SaveStoredFile(P("shared.xml").string(), "new"));
    EXPECT_EQ(ModeOf("shared.xml"), 0640u);

    ASSERT_TRUE(SaveStoredFile(P("fresh.ini").string(), "x"));
    EXPECT_EQ(ModeOf("fresh.ini"), 0600u);

    WriteFile("target", "someone else's");
    fs::create_symlink(P("target"), P("linked.xml"));
    ASSERT_TRUE(SaveStoredFile(P("linked.xml").string(), "mine"));
    EXPECT_FALSE(fs::is_symlink(P("linked.xml")));
    EXPECT_EQ(ReadFile(P("linked.xml")), "mine");
    EXPECT_EQ(ReadFile(P("target")), "someone else's");
    EXPECT_TRUE(notices.empty());
}

TEST_F(StoredFiles, AFailedSaveIsToldOnceUntilItSavesAgain) {
    WriteFile("list.xml", "kept");
    if (!CanMakeImmutable(P("list.xml"))) GTEST_SKIP() << "chattr +i does not work here (needs root and ext4-like)";
    const std::string path = P("list.xml").string();
    EXPECT_FALSE(SaveStoredFile(path, "one"));
    EXPECT_FALSE(SaveStoredFile(path, "two"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, StoredFileNotice::SaveFailed);
    EXPECT_EQ(notices[0].path, path);
    EXPECT_EQ(notices[0].error, EPERM);
    // The next change tries again, and saves once the file may be written.
    ClearImmutable(P("list.xml"));
    EXPECT_TRUE(SaveStoredFile(path, "three"));
    EXPECT_EQ(ReadFile(P("list.xml")), "three");
    ASSERT_TRUE(CanMakeImmutable(P("list.xml")));
    EXPECT_FALSE(SaveStoredFile(path, "four"));
    ClearImmutable(P("list.xml"));
    EXPECT_EQ(notices.size(), 2u);
    // No temporary file is left beside it.
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "list.xml");
}

TEST_F(StoredFiles, TheIniWriterReportsAFailedCommit) {
    WriteFile("config-keyboard.ini", "[APP]\r\nenable=1\r\n");
    if (!CanMakeImmutable(P("config-keyboard.ini"))) GTEST_SKIP() << "chattr +i does not work here";
    CFileIni ini;
    ini.SetFilePath(W("config-keyboard.ini"));
    ini.BeginUpdate();
    ini.SetSection(L"APP");
    ini.WriteInt(L"enable", 0);
    EXPECT_FALSE(ini.CommitUpdate());
    ClearImmutable(P("config-keyboard.ini"));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].path, P("config-keyboard.ini").string());
}

// Each INI file of the program: too large, a value too long, or a link where
// it belongs is set aside (told), and the reader starts from its defaults.
TEST_F(StoredFiles, UnusableIniFilesAreSetAsideAndDefaultsUsed) {
    const std::string line = "[APP]\r\nenable=1\r\n";
    const struct {
        const char* what;
        std::string content;
        bool link;
        StoredFileReason why;
    } cases[] = {
        {"larger than the limit", line + std::string(kMaxIniFileBytes, ';') + "\r\n", false,
         StoredFileReason::TooLarge},
        {"one value too long", line + "[COLOR]\r\ncolorBkgnd=" + std::string(kMaxStoredValueChars + 1000, '7'), false,
         StoredFileReason::ValueTooLong},
        {"a link to another file", line, true, StoredFileReason::NotAFile},
    };
    for (const auto& c : cases) {
        notices.clear();
        fs::remove_all(P("cfg"));
        fs::create_directories(P("cfg"));
        if (c.link) {
            WriteFile("elsewhere.ini", c.content);
            fs::create_symlink(P("elsewhere.ini"), P("cfg/config-keyboard.ini"));
        } else {
            WriteFile("cfg/config-keyboard.ini", c.content);
        }
        {
            CFileKeyboard keyboard(W("cfg/config-keyboard.ini"));
            EXPECT_FALSE(keyboard.enable) << c.what;  // the default, not the file's 1
        }
        ASSERT_EQ(notices.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].kind, StoredFileNotice::SetAside) << c.what;
        EXPECT_EQ(notices[0].reason, c.why) << c.what;
        auto kept = KeptCopies("cfg/config-keyboard.ini");
        ASSERT_EQ(kept.size(), 1u) << c.what;
        EXPECT_EQ(notices[0].keptAs, kept[0].string()) << c.what;
        // The program's own file replaced the link; what it pointed at is untouched.
        EXPECT_FALSE(fs::is_symlink(P("cfg/config-keyboard.ini"))) << c.what;
        EXPECT_EQ(ModeOf("cfg/config-keyboard.ini"), 0600u) << c.what;
        if (c.link) {
            EXPECT_EQ(ReadFile(P("elsewhere.ini")), c.content);
        }
    }
}

TEST_F(StoredFiles, ARegistryValueTooLargeOrLinkedIsNotRead) {
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Test", &key), ERROR_SUCCESS);
    uint32_t v = 7;
    ASSERT_EQ(RegSetValueEx(key, L"small", 4, &v, sizeof v), ERROR_SUCCESS);
    std::string folder = RegKeyFolder(HKEY_CURRENT_USER, L"Software\\Test");
    std::ofstream(folder + "/v_big", std::ios::binary) << std::string(kMaxRegistryValueBytes + 8, 'x');
    WriteFile("secret", std::string("\x04\0\0\0\x09\0\0\0", 8));
    fs::create_symlink(P("secret"), folder + "/v_linked");
    uint32_t type = 0, got = 0, size = sizeof got;
    EXPECT_EQ(RegQueryValueEx(key, L"small", &type, &got, &size), ERROR_SUCCESS);
    EXPECT_EQ(got, 7u);
    for (const wchar_t* name : {L"big", L"linked"}) {
        size = sizeof got;
        EXPECT_EQ(RegQueryValueEx(key, name, &type, &got, &size), ERROR_FILE_NOT_FOUND);
    }
    EXPECT_EQ(notices.size(), 2u);
    RegCloseKey(key);
}

TEST_F(StoredFiles, LogsNeverWriteThroughALink) {
    WriteFile("victim", "precious\n");
    // The program's log.
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
    fs::create_directories(P("Ombrilo"));
    fs::create_symlink(P("victim"), P("Ombrilo/ombrilo.log"));
    LogLine(LogLevel::Info, "test", "a line for the log");
    EXPECT_EQ(ReadFile(P("victim")), "precious\n");
    EXPECT_FALSE(fs::is_symlink(P("Ombrilo/ombrilo.log")));
    EXPECT_NE(ReadFile(P("Ombrilo/ombrilo.log")).find("a line for the log"), std::string::npos);
    EXPECT_EQ(ModeOf("Ombrilo/ombrilo.log"), 0600u);
    // A hard link in the log's place is not the log's own file either.
    fs::remove(P("Ombrilo/ombrilo.log"));
    fs::create_hard_link(P("victim"), P("Ombrilo/ombrilo.log"));
    LogLine(LogLevel::Info, "test", "another line");
    EXPECT_EQ(ReadFile(P("victim")), "precious\n");

    // The scheduler's line log.
    fs::create_symlink(P("victim"), P("timer-log.txt"));
    {
        CFileLog log;
        log.Open(W("timer-log.txt"), false);
        log.WriteLine(L"task failed");
    }
    EXPECT_EQ(ReadFile(P("victim")), "precious\n");
    EXPECT_FALSE(fs::is_symlink(P("timer-log.txt")));
    EXPECT_EQ(ReadFile(P("timer-log.txt")).substr(0, 2), "\xFF\xFE");
}

TEST_F(StoredFiles, LeftOverTemporariesOfAKilledSaveAreRemoved) {
    // A pid above the kernel's highest is never a running process.
    const std::string dead = ".tmp99999999-3";
    const std::string mine = ".tmp" + std::to_string(getpid()) + "-1";
    WriteFile("setting.ini" + dead, "half");
    WriteFile("registry/HKEY_CURRENT_USER/v_x" + dead, "half");
    WriteFile("setting.ini" + mine, "being written");
    WriteFile("setting.ini", "whole");
    WriteFile("notes.tmp12-ab", "a user's file");
    EXPECT_EQ(RemoveLeftoverTempFiles(dir.string(), true), 2);
    EXPECT_FALSE(fs::exists(P("setting.ini" + dead)));
    EXPECT_FALSE(fs::exists(P("registry/HKEY_CURRENT_USER/v_x" + dead)));
    EXPECT_TRUE(fs::exists(P("setting.ini" + mine)));
    EXPECT_TRUE(fs::exists(P("setting.ini")));
    EXPECT_TRUE(fs::exists(P("notes.tmp12-ab")));
}

TEST_F(StoredFiles, NoticesBeforeAHandlerAreHeldAndDelivered) {
    SetStoredFileHandler(nullptr);
    WriteFile("modes.xml", "x");
    KeepStoredFileCopy(P("modes.xml").string(), StoredFileReason::BadRecords);
    EXPECT_TRUE(notices.empty());
    SetStoredFileHandler([this](const StoredFileNotice& n) { notices.push_back(n); });
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, StoredFileNotice::Dropped);
    EXPECT_EQ(ReadFile(notices[0].keptAs), "x");
    EXPECT_EQ(ReadFile(P("modes.xml")), "x");
}
