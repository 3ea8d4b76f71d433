#include "common/PathUtil.h"
#include "common/SysHibernateDisable.h"

#include "platform/desktop/Power.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
// Records what the session was asked; the inhibitor is one end of a pipe
// whose other end shows when it is released.
struct FakePower : ombrilo::desktop::IPowerService {
    std::atomic<int> inhibits{0}, powerOffs{0}, reboots{0}, logOuts{0};
    int peer = -1;
    bool accept = true;
    int InhibitSleep(const std::string&, const std::string&) override {
        ++inhibits;
        int p[2];
        if (pipe(p) != 0) return -1;
        peer = p[0];
        fcntl(peer, F_SETFL, O_NONBLOCK);
        return p[1];
    }
    bool Hibernate() override { return accept; }
    bool PowerOff() override {
        ++powerOffs;
        return accept;
    }
    bool Reboot() override {
        ++reboots;
        return accept;
    }
    bool LogOut() override {
        ++logOuts;
        return accept;
    }
};

bool Released(int peer) {
    char c;
    return read(peer, &c, 1) == 0;
}

struct PowerFixture : ::testing::Test {
    FakePower fake;
    void SetUp() override { ombrilo::desktop::SetPowerService(&fake); }
    void TearDown() override {
        ombrilo::desktop::SetPowerService(nullptr);
        if (fake.peer >= 0) close(fake.peer);
    }
};

std::string Slurp(const std::string& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}
}  // namespace

TEST_F(PowerFixture, KeepAwakeHoldsOneInhibitorUntilTheObjectGoes) {
    auto keep = std::make_unique<CSysHibernateDisable>();
    EXPECT_FALSE(keep->IsRunning());
    EXPECT_TRUE(keep->Start());
    EXPECT_TRUE(keep->Start());  // running: no second worker
    for (int i = 0; i < 200 && fake.inhibits == 0; ++i) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(60ms);
    EXPECT_EQ(fake.inhibits, 1);
    EXPECT_TRUE(keep->IsRunning());
    ASSERT_GE(fake.peer, 0);
    EXPECT_FALSE(Released(fake.peer));
    keep.reset();  // joins the worker, which gives the inhibitor back
    EXPECT_TRUE(Released(fake.peer));
}

TEST(KeepAwake, WithoutABusItStillRunsAndStops) {
    ombrilo::desktop::LogindPowerService noBus("unix:path=/nonexistent/bus");
    ombrilo::desktop::SetPowerService(&noBus);
    {
        CSysHibernateDisable keep;
        keep.Start();
        EXPECT_TRUE(keep.IsRunning());
    }
    ombrilo::desktop::SetPowerService(nullptr);
}

TEST_F(PowerFixture, ExitActionsGoToTheSessionAndReportItsAnswer) {
    EXPECT_EQ(ExitWindowsAction(3, true), 0);
    EXPECT_EQ(ExitWindowsAction(-1, false), 0);
    EXPECT_EQ(fake.powerOffs + fake.reboots + fake.logOuts, 0);
    EXPECT_EQ(ExitWindowsAction(1, true), 1);
    EXPECT_EQ(ExitWindowsAction(2, false), 1);
    EXPECT_EQ(ExitWindowsAction(0, false), 1);
    EXPECT_EQ(fake.powerOffs, 1);
    EXPECT_EQ(fake.reboots, 1);
    EXPECT_EQ(fake.logOuts, 1);
    fake.accept = false;
    EXPECT_EQ(ExitWindowsAction(1, true), 0);
}

TEST(AutoRun, EntryIsWrittenTestedAndRemoved) {
    const std::wstring name = L"Vornhal Screen Recorder";
    const std::wstring program = L"/opt/My Apps/ombrilo$1 \"x\"%u";
    std::string path = AutoRunEntryPath(name);
    ASSERT_EQ(path, std::string(std::getenv("XDG_CONFIG_HOME")) + "/autostart/Vornhal Screen Recorder.desktop");
    EXPECT_FALSE(IsAutoRun(name));
    EXPECT_TRUE(SetAutoRun(false, name, program));  // absent already: still true
    ASSERT_TRUE(SetAutoRun(true, name, program));
    EXPECT_TRUE(IsAutoRun(name));
    std::string entry = Slurp(path);
    // One quoted argument: nothing in the path is expanded or split.
    EXPECT_NE(entry.find("Exec=\"/opt/My Apps/ombrilo\\\\$1 \\\\\"x\\\\\"%%u\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Name=Vornhal Screen Recorder\n"), std::string::npos);
    ASSERT_TRUE(SetAutoRun(false, name, program));
    EXPECT_FALSE(IsAutoRun(name));
    EXPECT_FALSE(fs::exists(path));

    EXPECT_FALSE(SetAutoRun(true, L"", program));
    EXPECT_FALSE(SetAutoRun(true, name, L""));
    EXPECT_FALSE(SetAutoRun(true, L"../escape", program));
    EXPECT_FALSE(SetAutoRun(true, name, L"/bin/a\nb"));
}

TEST(ShellLink, WritesADesktopEntryInAFolderItCreates) {
    fs::path dir = fs::temp_directory_path() / ("link-" + std::to_string(getpid())) / "a" / "b";
    std::wstring link = ombrilo::WidePath(dir / "Rec");
    ASSERT_TRUE(CreateShellLink(link, L"/usr/bin/ombrilo", L"--tray --x=1", L"Records", L"/usr/share/icons/o.png", 0));
    std::string entry = Slurp((dir / "Rec.desktop").string());
    EXPECT_NE(entry.find("Exec=\"/usr/bin/ombrilo\" \"--tray\" \"--x=1\"\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("Comment=Records\n"), std::string::npos);
    EXPECT_NE(entry.find("Icon=/usr/share/icons/o.png\n"), std::string::npos);
    fs::remove_all(dir.parent_path().parent_path());
}

TEST(PathHelpers, ParentFolderAndDirectories) {
    struct {
        std::wstring in, want;
    } cases[] = {
        {L"/", L"/"}, {L"/a", L"/"}, {L"/a/b.txt", L"/a"}, {L"/a/b/", L"/a/b"}, {L"name", L""},
    };
    for (auto& c : cases) EXPECT_EQ(GetParentFolder(c.in), c.want) << c.in.size();
    fs::path deep = fs::temp_directory_path() / ("dirs-" + std::to_string(getpid())) / "x" / "y";
    EXPECT_TRUE(CreateDirectories(ombrilo::WidePath(deep)));
    EXPECT_TRUE(fs::is_directory(deep));
    EXPECT_FALSE(CreateDirectories(L"/proc/ombrilo-not-here/x"));
    fs::remove_all(deep.parent_path().parent_path());
}
