#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "TestDir.h"
#include "common/FileLog.h"
#include "common/Log.h"

using FileLog = TempDirTest;

namespace {
std::wstring Utf16File(const std::filesystem::path& p, bool* bom) {
    std::string b = TempDirTest::ReadFile(p);
    *bom = b.size() >= 2 && b.compare(0, 2, "\xFF\xFE") == 0;
    return *bom ? Utf16LeToWide(b.data() + 2, b.size() - 2) : StrU82W(b);
}
}  // namespace

TEST_F(FileLog, CreatesWithBomAndKeepsEarlierEntries) {
    bool bom = false;
    {
        CFileLog log;
        EXPECT_EQ(log.GetPath(), L"");
        log.WriteLine(L"before open");
        EXPECT_EQ(log.GetLastText(), L"before open");
        log.Open(W("timer-log.txt"), false);
        EXPECT_EQ(ReadFile(P("timer-log.txt")), "\xFF\xFE");
        log.WriteLine(L"任务一 failed");
        log.WriteLine(L"second");
        EXPECT_EQ(log.GetLastText(), L"second");
        EXPECT_EQ(log.GetPath(), W("timer-log.txt"));
    }
    {
        CFileLog log;  // a later run appends
        log.Open(W("timer-log.txt"), false);
        log.WriteLine(L"next run");
    }
    EXPECT_EQ(Utf16File(P("timer-log.txt"), &bom), L"\r\n任务一 failed\r\n\r\nsecond\r\n\r\nnext run\r\n");
    EXPECT_TRUE(bom);
}

TEST_F(FileLog, KeepOpenAndConcurrentWriters) {
    {
        CFileLog log;
        log.Open(W("k.txt"), true);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < 50; ++i) log.WriteLine(std::wstring(20, static_cast<wchar_t>(L'a' + t)));
            });
        for (auto& th : threads) th.join();
        log.Close();
        log.Close();
    }
    bool bom = false;
    std::wstring text = Utf16File(P("k.txt"), &bom);
    EXPECT_TRUE(bom);
    // Every entry whole: 200 entries of CR LF + 20 letters + CR LF.
    ASSERT_EQ(text.size(), 200u * 24);
    for (size_t i = 0; i < text.size(); i += 24) {
        std::wstring e = text.substr(i, 24);
        EXPECT_EQ(e.substr(0, 2), L"\r\n");
        EXPECT_EQ(e.substr(2, 20), std::wstring(20, e[2]));
    }
}

TEST_F(FileLog, UnopenableFileStoresTextOnly) {
    CFileLog log;
    log.Open(W("missing/dir/log.txt"), false);
    log.WriteLine(L"x");
    EXPECT_EQ(log.GetLastText(), L"x");
    EXPECT_FALSE(std::filesystem::exists(P("missing")));
}

// The program's log channel: one line per text line, each with its area, in
// the state folder and on stderr.
TEST_F(FileLog, ChannelWritesAreaLinesToStateFolderAndStderr) {
    std::string oldState = std::getenv("XDG_STATE_HOME") ? std::getenv("XDG_STATE_HOME") : "";
    setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    EXPECT_EQ(ombrilo::GetLogFilePath(), (dir / "state/Ombrilo/ombrilo.log").string());

    testing::internal::CaptureStderr();
    ombrilo::LogLine(ombrilo::LogLevel::Warning, "engine", "module a.so did not open (-2)");
    ombrilo::LogFormat(ombrilo::LogLevel::Error, "capture", "two\r\nlines %d", 7);
    std::string err = testing::internal::GetCapturedStderr();

    std::string file = ReadFile(P("state/Ombrilo/ombrilo.log"));
    EXPECT_EQ(file, err);
    std::vector<std::string> lines;
    for (size_t s = 0, e; (e = file.find('\n', s)) != std::string::npos; s = e + 1)
        lines.push_back(file.substr(s, e - s));
    ASSERT_EQ(lines.size(), 3u);
    // "YYYY-MM-DD hh:mm:ss.mmm [area] level: text"
    auto body = [](const std::string& l) { return l.size() > 24 ? l.substr(24) : std::string(); };
    EXPECT_EQ(body(lines[0]), "[engine] warning: module a.so did not open (-2)");
    EXPECT_EQ(body(lines[1]), "[capture] error: two");
    EXPECT_EQ(body(lines[2]), "[capture] error: lines 7");

    // A later line appends; without XDG_STATE_HOME the folder is under HOME.
    testing::internal::CaptureStderr();
    ombrilo::LogLine(ombrilo::LogLevel::Info, "", "more");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(body(ReadFile(P("state/Ombrilo/ombrilo.log")).substr(file.size())), "[ombrilo] info: more\n");
    unsetenv("XDG_STATE_HOME");
    std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    EXPECT_EQ(ombrilo::GetLogFilePath(), home + "/.local/state/Ombrilo/ombrilo.log");
    if (!oldState.empty()) setenv("XDG_STATE_HOME", oldState.c_str(), 1);
}
