// The program's web page as a user meets it: the edit button of a recorded
// file opens the recommendation page of the configured web host (a local
// server), in the program's own web view with its page functions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "shell/tests/ProgramRun.h"
#include "web/tests/TestServer.h"

using namespace ombrilo::shell::test;

namespace {

const char* kTitle = "Vornhal Screen Recorder";

void ClickAt(Window w, int x, int y) {
    const std::string cmd = "xdotool mousemove --window " + std::to_string(w) + " " + std::to_string(x) + " " +
                            std::to_string(y) + " click 1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

bool Requested(const webtest::TestServer& server, const std::string& prefix) {
    for (const auto& r : server.Requests())
        if (r["path"].asString().rfind(prefix, 0) == 0) return true;
    return false;
}

std::string RequestPath(const webtest::TestServer& server, const std::string& prefix) {
    for (const auto& r : server.Requests())
        if (r["path"].asString().rfind(prefix, 0) == 0) return r["path"].asString();
    return {};
}

// Main window coordinates at its first size (902 x 502): the "File List"
// page button, and the edit button of the list's first row.
constexpr int kFilePageX = 802, kFilePageY = 98;
constexpr int kEditX = 805, kEditY = 200;

TEST(OmbriloWeb, TheEditButtonOpensTheRecommendationPage) {
    Display* dpy = OpenDisplay();
    ASSERT_NE(dpy, nullptr);
    const std::filesystem::path work = std::filesystem::path(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") /
                                       ("ombrilo-web-" + std::to_string(getpid()));
    std::filesystem::create_directories(work / "root");
    // The page proves it runs inside the program: it asks the server for a
    // second address with the program's system information, then closes.
    std::ofstream(work / "root" / "VideoAd")
        << "<html><body style='margin:0'><div style='width:420px;height:300px'>Recommendations</div><script>"
           "var info = jsGetSystemInfo();"
           "fetch('/seen?info=' + encodeURIComponent(info)).then(function(){"
           "  setTimeout(function(){ jsReommendDlg(0); }, 500); });"
           "</script></body></html>";
    webtest::TestServer server;
    ASSERT_TRUE(server.Start(work / "server", false, work / "root"));

    const std::filesystem::path data = std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Ombrilo";
    std::filesystem::create_directories(data);
    std::ofstream(data / "config.ini") << "[service]\nWebHost=" << server.Url("/files/") << "\n";
    const std::filesystem::path clip = work / "clip.mp4";
    std::ofstream(clip) << "not really a film";
    std::ofstream(data / "data-info-files.xml")
        << "<?xml version=\"1.0\"?><content><item path=\"" << clip.string()
        << "\" time=\"00:00:03\" date=\"2026/12/17/ 21:00:00\" size=\"1.00MB\" duration=\"3\"/></content>";
    SetCloseExits();
    // No GPU in the test session.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);

    Program program(work.string() + "/stderr.txt");
    ASSERT_GT(program.pid, 0);
    Window main = WaitForWindow(dpy, kTitle, 60000);
    ASSERT_NE(main, 0u) << program.Stderr();
    ClickAt(main, kFilePageX, kFilePageY);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ClickAt(main, kEditX, kEditY);
    EXPECT_TRUE(WaitUntil([&] { return Requested(server, "/files/Index/Ad/VideoAd?param="); }, 30000))
        << program.Stderr();
    ASSERT_TRUE(WaitUntil([&] { return Requested(server, "/seen?info="); }, 60000)) << program.Stderr();
    EXPECT_NE(RequestPath(server, "/seen?info=").find("Ombrilo"), std::string::npos);

    RequestClose(dpy, main);
    EXPECT_EQ(program.Wait(30000), 0) << program.Stderr();
    std::filesystem::remove_all(work);
    XCloseDisplay(dpy);
}

}  // namespace
