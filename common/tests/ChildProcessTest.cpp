#include "common/PathUtil.h"
#include "common/ChildProcess.h"
#include "common/CopyData.h"
#include "common/StrConv.h"
#include "common/SysSpecialFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {
const std::wstring kPeer = L"" OMBRILO_BIN_DIR "/tests/common_pipe_peer";

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string ReadLine(int fd) {
    std::string s;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') s += c;
    return s;
}

fs::path TempDir() {
    auto d = fs::temp_directory_path() / ("cp-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}
}  // namespace

TEST(ChildProcess, ArgumentsReachTheChildUnsplitAndUninterpreted) {
    auto out = TempDir() / "args.txt";
    CChildProcess p;
    std::vector<std::wstring> args{L"--args", ombrilo::WidePath(out), L"a b", L"c;d", L"$(touch x)", L"'q\""};
    ASSERT_EQ(p.Create(kPeer, args, true), 0);
    int code = -1;
    ASSERT_TRUE(p.Wait(true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(out), "a b\nc;d\n$(touch x)\n'q\"\n");
    EXPECT_EQ(p.GetCommandLine(), kPeer + L" --args " + ombrilo::WidePath(out) + L" a b c;d $(touch x) 'q\"");
}

TEST(ChildProcess, StartFailuresGiveTheirCodes) {
    CChildProcess missing;
    EXPECT_EQ(missing.Create(L"/nonexistent/ombrilo-no-such-program", {}, false), kChildErrNotFound);
    EXPECT_EQ(missing.Create(L"ombrilo-no-such-program-on-path", {}, false), kChildErrNotFound);
    EXPECT_EQ(missing.GetPid(), 0);

    // 32767 characters with the final blank pass the length rule, one more fails.
    auto marker = TempDir() / "started";
    std::wstring prog = kPeer;
    std::vector<std::wstring> args{L"--args", ombrilo::WidePath(marker)};
    size_t used = prog.size() + 1 + args[0].size() + 1 + args[1].size() + 1;
    args.push_back(std::wstring(32768 - used - 1, L'x'));  // line = 32768 with its last blank
    CChildProcess tooLong;
    EXPECT_EQ(tooLong.Create(prog, args, false), kChildErrStart);
    EXPECT_EQ(tooLong.GetPid(), 0);
    EXPECT_FALSE(fs::exists(marker));

    // A file that is not a program.
    auto notExec = TempDir() / "plain.txt";
    std::ofstream(notExec) << "x";
    CChildProcess plain;
    EXPECT_EQ(plain.Create(ombrilo::WidePath(notExec), {}, false), kChildErrStart);
}

TEST(ChildProcess, WaitTerminateAndExitCodes) {
    CChildProcess none;
    int code = 77;
    EXPECT_TRUE(none.Wait(false, &code));  // no child: at once
    EXPECT_TRUE(none.Terminate());

    CChildProcess fails;
    ASSERT_EQ(fails.Create(L"false", {}, true), 0);
    EXPECT_EQ(fails.GetCommandLine(), L"false");
    ASSERT_TRUE(fails.Wait(true, &code));
    EXPECT_EQ(code, 1);

    CChildProcess sleeper;
    ASSERT_EQ(sleeper.Create(L"sleep", {L"30"}, true), 0);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_FALSE(sleeper.Wait(false, &code));
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_FALSE(sleeper.WaitFor(50, &code));
    EXPECT_TRUE(sleeper.Terminate());
    ASSERT_TRUE(sleeper.Wait(true, &code));
    EXPECT_EQ(code, 128 + 9);
}

TEST(ChildProcess, ShellOpenRunsAProgramWithItsArgumentsAndReportsMissingFiles) {
    auto out = TempDir() / "shell-args.txt";
    CChildProcess p;
    ASSERT_EQ(p.ShellOpen(kPeer, {L"--args", ombrilo::WidePath(out), L"x y"}, true), 0);
    EXPECT_EQ(p.GetCommandLine(), L"--args " + ombrilo::WidePath(out) + L" x y");  // the parameters only
    int code = -1;
    ASSERT_TRUE(p.Wait(true, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(out), "x y\n");

    CChildProcess missing;
    EXPECT_EQ(missing.ShellOpen(ombrilo::WidePath(TempDir() / "no-such.mp4"), {}, true), kChildErrNotFound);
    EXPECT_EQ(missing.GetPid(), 0);
    EXPECT_EQ(missing.ShellOpen(L"", {}, true), kChildErrNotFound);
    CChildProcess tooLong;
    EXPECT_EQ(tooLong.ShellOpen(kPeer, {std::wstring(8192, L'x')}, true), kChildErrStart);
    EXPECT_EQ(tooLong.GetPid(), 0);
}

TEST(NamedPipe, TwoProcessesExchangeLines) {
    CNamedPipe pipe(L"\\\\.\\pipe\\OmbriloTest", 0x400C0003, 8, 1, 10240, 10240, 0, nullptr);
    ASSERT_GE(pipe.GetHandle(), 0);
    EXPECT_EQ(pipe.GetPath(), std::string(std::getenv("XDG_RUNTIME_DIR")) + "/OmbriloTest");
    struct stat st {};
    ASSERT_EQ(stat(pipe.GetPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    CChildProcess child;
    ASSERT_EQ(child.Create(kPeer, {L"--pipe", L"\\\\.\\pipe\\OmbriloTest"}, true), 0);
    int fd = pipe.WaitConnect(5000);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(pipe.GetHandle(), fd);
    std::string msg = "progress:10\nprogress:50\nexit:\n";
    ASSERT_EQ(write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    EXPECT_EQ(ReadLine(fd), "ack:10");
    EXPECT_EQ(ReadLine(fd), "ack:50");
    EXPECT_EQ(ReadLine(fd), "bye");
    int code = -1;
    ASSERT_TRUE(child.Wait(true, &code));
    EXPECT_EQ(code, 0);
}

TEST(NamedPipe, NameIsTakenOnlyFromADeadServerAndWaitTimesOut) {
    std::string path;
    {
        CNamedPipe first(L"\\\\.\\pipe\\OmbriloBusy");
        ASSERT_GE(first.GetHandle(), 0);
        path = first.GetPath();
        EXPECT_EQ(first.WaitConnect(50), -1);            // no client: nothing left pending
        CNamedPipe second(L"\\\\.\\pipe\\OmbriloBusy");  // someone listens: refused
        EXPECT_EQ(second.GetHandle(), -1);
        EXPECT_EQ(second.WaitConnect(10), -1);
    }
    EXPECT_FALSE(fs::exists(path));
    // A socket file left by a crashed server is taken over.
    {
        std::ofstream(path) << "";
        CNamedPipe again(L"\\\\.\\pipe\\OmbriloBusy");
        EXPECT_GE(again.GetHandle(), 0);
    }
    EXPECT_EQ(CNamedPipe::SocketPath(L"\\\\.\\pipe\\.."), "");
}

// Sessions started without a login manager have no runtime folder: the
// pipe (the splash's progress among others) lives in the user's private
// temporary folder instead, for both ends.
TEST(NamedPipe, WithoutARuntimeFolderBothEndsUseThePrivateTemporaryFolder) {
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR") ? std::getenv("XDG_RUNTIME_DIR") : "";
    const std::string tmpdir = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    char base[] = "/tmp/pipe-home-XXXXXX";
    ASSERT_NE(mkdtemp(base), nullptr);
    unsetenv("XDG_RUNTIME_DIR");
    setenv("TMPDIR", base, 1);
    {
        CNamedPipe pipe(L"\\\\.\\pipe\\OmbriloNoRuntime");
        EXPECT_EQ(pipe.GetPath(), std::string(base) + "/ombrilo-" + std::to_string(getuid()) + "/OmbriloNoRuntime");
        ASSERT_GE(pipe.GetHandle(), 0);
        CChildProcess child;
        ASSERT_EQ(child.Create(kPeer, {L"--pipe", L"\\\\.\\pipe\\OmbriloNoRuntime"}, true), 0);
        const int fd = pipe.WaitConnect(5000);
        ASSERT_GE(fd, 0);
        const std::string msg = "progress:10\nexit:\n";
        ASSERT_EQ(write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
        EXPECT_EQ(ReadLine(fd), "ack:10");
        EXPECT_EQ(ReadLine(fd), "bye");
        int code = -1;
        ASSERT_TRUE(child.Wait(true, &code));
        EXPECT_EQ(code, 0);
    }
    if (!runtime.empty()) setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    if (tmpdir.empty())
        unsetenv("TMPDIR");
    else
        setenv("TMPDIR", tmpdir.c_str(), 1);
    fs::remove_all(base);
}

TEST(SpecialFolder, FoldersComeFromXdgAndEndWithASeparator) {
    std::string data = std::getenv("XDG_DATA_HOME");
    std::string videos = std::getenv("XDG_VIDEOS_DIR");
    std::string home = std::getenv("HOME");
    fs::create_directories(std::string(std::getenv("XDG_CONFIG_HOME")));
    std::ofstream(std::string(std::getenv("XDG_CONFIG_HOME")) + "/user-dirs.dirs")
        << "# written by xdg-user-dirs-update\nXDG_MUSIC_DIR=\"$HOME/Tunes\"\n";
    struct Case {
        int csidl;
        std::string want;
    } cases[] = {
        {CSIDL_COMMON_APPDATA, data + "/"},
        {CSIDL_MYVIDEO, videos + "/"},            // from the environment
        {CSIDL_MYMUSIC, home + "/Tunes/"},        // from user-dirs.dirs
        {CSIDL_MYPICTURES, home + "/Pictures/"},  // default
        {CSIDL_PROFILE, home + "/"},
        {12345, ""},
    };
    for (auto& c : cases) {
        std::wstring got = CSysSpecialFolder::GetSpecialFolder(c.csidl);
        EXPECT_EQ(got, StrU82W(c.want)) << c.csidl;
    }
}

namespace {
// A window that answers WM_COPYDATA commands as the main window does.
struct CopyDataWindow : IWndMessagePort {
    int lastCommand = 0;
    std::wstring lastScript;
    bool PostWndMessage(WndHandle, unsigned, uintptr_t, intptr_t) override { return false; }
    bool SendWndMessage(WndHandle w, unsigned msg, uintptr_t, intptr_t lp, intptr_t* r) override {
        if (w != 5) return false;
        *r = 0;
        if (msg != WM_COPYDATA) return true;
        if (auto* cmd = CopyDataCmdFromMessage(lp)) {
            lastCommand = cmd->command;
            lastScript = cmd->script ? cmd->script : L"";
            *r = 1;
        }
        return true;
    }
    bool IsWndAlive(WndHandle w) override { return w == 5; }
};
}  // namespace

TEST(CopyData, CommandRecordReachesTheWindowAndOtherSizesAreIgnored) {
    CopyDataWindow wnd;
    SetWndMessagePort(&wnd);
    CopyDataCmd cmd;
    EXPECT_EQ(cmd.command, -1);
    cmd.command = COPYDATA_CMD_AD_SCRIPT;
    cmd.script = L"adStatus('ok')";
    EXPECT_FALSE(SendCopyDataCmd(cmd, 0));
    EXPECT_TRUE(SendCopyDataCmd(cmd, 5));
    EXPECT_EQ(wnd.lastCommand, COPYDATA_CMD_AD_SCRIPT);
    EXPECT_EQ(wnd.lastScript, L"adStatus('ok')");
    cmd.command = COPYDATA_CMD_EXIT_STEP;
    EXPECT_FALSE(SendCopyData(&cmd, COPYDATA_CMD_SIZE - 1, 5));  // ignored
    EXPECT_EQ(wnd.lastCommand, COPYDATA_CMD_AD_SCRIPT);
    EXPECT_FALSE(SendCopyDataCmd(cmd, 6));  // no such window
    SetWndMessagePort(nullptr);
}
