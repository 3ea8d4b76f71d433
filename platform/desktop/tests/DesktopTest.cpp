#include "platform/desktop/FileManager.h"
#include "platform/desktop/Power.h"
#include "platform/desktop/ScreenSaver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDBusVirtualObject>
#include <QThread>
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <cstdlib>
#include <mutex>
#include <vector>

using namespace ombrilo::desktop;

namespace {

// A stand-in logind Manager on the test session's bus, served from its own
// thread so the service under test can block on its calls.
class FakeLogind : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& msg, const QDBusConnection& conn) override {
        {
            std::lock_guard<std::mutex> lk(m);
            calls.push_back(msg.member().toStdString());
            args.push_back(msg.arguments());
        }
        if (msg.member() == "Inhibit") {
            int p[2];
            if (pipe(p) != 0) return false;
            peerEnd = p[0];
            QDBusUnixFileDescriptor fd(p[1]);  // duplicates
            close(p[1]);
            conn.send(msg.createReply(QVariantList{QVariant::fromValue(fd)}));
        } else if (msg.member() == "Hibernate" && refuseHibernate) {
            conn.send(msg.createErrorReply("org.freedesktop.login1.NotSupported", "no swap"));
        } else {
            conn.send(msg.createReply());
        }
        return true;
    }
    std::mutex m;
    std::vector<std::string> calls;
    std::vector<QVariantList> args;
    std::atomic<int> peerEnd{-1};
    bool refuseHibernate = false;
};

int argc = 1;
char arg0[] = "test";
char* argv[] = {arg0, nullptr};

}  // namespace

TEST(LogindPower, TalksToLogindOverTheBusAndReportsRefusals) {
    QCoreApplication app(argc, argv);
    const char* addr = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    ASSERT_NE(addr, nullptr);

    QThread serviceThread;
    serviceThread.start();
    FakeLogind fake;
    fake.moveToThread(&serviceThread);
    QDBusConnection conn = QDBusConnection::connectToBus(QString(addr), "fake-logind");
    ASSERT_TRUE(conn.isConnected());
    ASSERT_TRUE(conn.registerVirtualObject("/org/freedesktop/login1", &fake));
    ASSERT_TRUE(conn.registerService("org.freedesktop.login1"));
    fake.refuseHibernate = true;

    LogindPowerService power(addr);
    int fd = power.InhibitSleep("Ombrilo", "Recording");
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(power.PowerOff());
    EXPECT_TRUE(power.Reboot());
    EXPECT_FALSE(power.Hibernate());  // an error reply is a failure, and says why
    EXPECT_EQ(power.LastError(), "org.freedesktop.login1.NotSupported: no swap");
    EXPECT_TRUE(power.Reboot());
    EXPECT_EQ(power.LastError(), "");

    {
        std::lock_guard<std::mutex> lk(fake.m);
        ASSERT_EQ(fake.calls, (std::vector<std::string>{"Inhibit", "PowerOff", "Reboot", "Hibernate", "Reboot"}));
        EXPECT_EQ(fake.args[0].at(0).toString(), "sleep:idle");
        EXPECT_EQ(fake.args[0].at(1).toString(), "Ombrilo");
        EXPECT_EQ(fake.args[0].at(3).toString(), "block");
        EXPECT_EQ(fake.args[1].at(0).toBool(), false);  // not interactive
    }
    // The inhibitor lasts exactly as long as our descriptor.
    int peer = fake.peerEnd;
    ASSERT_GE(peer, 0);
    fcntl(peer, F_SETFL, O_NONBLOCK);
    char c;
    EXPECT_EQ(read(peer, &c, 1), -1);  // still held: no end of file
    close(fd);
    EXPECT_EQ(read(peer, &c, 1), 0);  // released
    close(peer);

    conn.unregisterService("org.freedesktop.login1");
    conn.unregisterObject("/org/freedesktop/login1");
    QDBusConnection::disconnectFromBus("fake-logind");
    serviceThread.quit();
    serviceThread.wait();

    // Nobody serves logind now, and a bus that is not there at all.
    EXPECT_EQ(power.InhibitSleep("Ombrilo", "Recording"), -1);
    LogindPowerService noBus("unix:path=/nonexistent/bus");
    EXPECT_EQ(noBus.InhibitSleep("Ombrilo", "Recording"), -1);
    EXPECT_FALSE(noBus.PowerOff());
    EXPECT_EQ(noBus.LastError().rfind("no system bus", 0), 0u) << noBus.LastError();
    EXPECT_FALSE(noBus.LogOut());
}

// The server's screensaver is set to start after one idle second; it stays
// off while the suspension lives and starts once it is gone.
TEST(ScreenSaver, DoesNotStartWhileSuspended) {
    Display* dpy = XOpenDisplay(nullptr);
    ASSERT_NE(dpy, nullptr);
    int timeout, interval, blank, exposures;
    XGetScreenSaver(dpy, &timeout, &interval, &blank, &exposures);
    XSetScreenSaver(dpy, 1, 0, DefaultBlanking, DefaultExposures);
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    auto stateAfterIdle = [&] {
        XResetScreenSaver(dpy);
        XSync(dpy, False);
        usleep(1600 * 1000);
        XScreenSaverQueryInfo(dpy, DefaultRootWindow(dpy), info);
        return info->state;
    };
    {
        ScreenSaverSuspend suspend;
        EXPECT_TRUE(suspend.Active());
        EXPECT_EQ(stateAfterIdle(), ScreenSaverOff);
    }
    EXPECT_EQ(stateAfterIdle(), ScreenSaverOn);
    XResetScreenSaver(dpy);
    XSetScreenSaver(dpy, timeout, interval, blank, exposures);
    XFree(info);
    XCloseDisplay(dpy);
}

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char arg0[] = "platform_desktop_tests";
    static char* argv[] = {arg0, nullptr};
    static QCoreApplication* app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    return app ? *app : *QCoreApplication::instance();
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        App().processEvents(QEventLoop::AllEvents, 20);
        usleep(10000);
    }
    return done();
}

}  // namespace

// The opener is xdg-open from PATH: missing, failing, or working. A missing
// one fails the call at once; a failing one is told when it ends; a working
// one gets the path as its one argument, whatever characters it has.
TEST(DesktopOpen, ReportsAMissingOrFailingOpenerToTheCaller) {
    App();
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("open-" + std::to_string(getpid())) / "bin é";
    fs::create_directories(dir);
    const fs::path got = dir / "argument";
    const fs::path target = dir.parent_path() / "vidéo 録画 🎬's.mp4";
    std::ofstream(target) << "x";
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";

    struct Case {
        const char* what;
        const char* script;  // null: no xdg-open on PATH
        bool started;
        std::optional<int> failure;  // the status told, if any
    };
    const Case cases[] = {
        {"missing", nullptr, false, 0},
        {"fails", "exit 4", true, 4},
        {"works", "printf %s \"$1\" > \"${0%/*}/argument\"; [ $# -eq 1 ]", true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "xdg-open");
        fs::remove(got);
        if (c.script) {
            std::ofstream(dir / "xdg-open") << "#!/bin/sh\n" << c.script << "\n";
            fs::permissions(dir / "xdg-open", fs::perms::owner_all);
        }
        setenv("PATH", c.script ? dir.c_str() : "/nonexistent", 1);
        std::vector<OpenFailure> told;
        const bool started = OpenLocalFile(target.string(), [&](const OpenFailure& f) { told.push_back(f); });
        EXPECT_EQ(started, c.started);
        if (c.failure) {
            ASSERT_TRUE(WaitFor([&] { return !told.empty(); }, 15000));
            EXPECT_EQ(told[0].target, target.string());
            EXPECT_EQ(told[0].started, c.started);
            if (c.started) {
                EXPECT_EQ(told[0].exitCode, *c.failure);
            }
        } else {
            ASSERT_TRUE(WaitFor([&] { return fs::exists(got) && fs::file_size(got) > 0; }, 15000));
            std::ifstream in(got);
            std::string arg((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            EXPECT_EQ(arg, target.string());
            WaitFor([] { return false; }, 300);  // its end is not a failure
            EXPECT_TRUE(told.empty());
        }
    }

    // Without a caller's handler the failure goes to the program's reporter;
    // web addresses take the same road, other schemes are refused.
    std::vector<OpenFailure> reported;
    SetOpenFailureReporter([&](const OpenFailure& f) { reported.push_back(f); });
    setenv("PATH", "/nonexistent", 1);
    EXPECT_FALSE(OpenWebAddress("https://example.org/a b"));
    EXPECT_FALSE(OpenWebAddress("file:///etc/passwd"));
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].target, "https://example.org/a b");
    SetOpenFailureReporter(nullptr);
    setenv("PATH", savedPath.c_str(), 1);
    fs::remove_all(dir.parent_path());
}
