#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/StrConv.h"
#include "modes/DxgiAdapterList.h"
#include "platform/x11/Monitors.h"
#include "platform/x11/X11Display.h"

namespace {
std::string Capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}
}  // namespace

// Xvfb has no RandR providers: one virtual adapter whose outputs are the
// monitors, in the program's monitor order, also after the layout changes.
TEST(DxgiAdapterList, VirtualAdapterMirrorsTheMonitors) {
    ASSERT_EQ(std::system("xrandr --setmonitor left 640/169x720/190+0+0 none >/dev/null 2>&1"), 0);
    ASSERT_EQ(std::system("xrandr --setmonitor right 640/169x720/190+640+0 none >/dev/null 2>&1"), 0);
    CDxgiAdapterList list;
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_FALSE(list.GetAdapterDesc(0).Description.empty());
    std::vector<CDxgiAdapterList::OutputDesc> outputs;
    list.GetOutputs(outputs, 0);
    ombrilo::x11::DisplayConnection dpy;
    auto monitors = ombrilo::x11::ListMonitors(dpy.get());
    ASSERT_EQ(outputs.size(), monitors.size()) << Capture("xrandr --listmonitors");
    ASSERT_GE(outputs.size(), 2u);
    for (size_t i = 0; i < outputs.size(); ++i) {
        EXPECT_EQ(outputs[i].DeviceName, StrU82W(monitors[i].name));
        EXPECT_EQ(outputs[i].DesktopCoordinates.left, monitors[i].x);
        EXPECT_EQ(outputs[i].DesktopCoordinates.top, monitors[i].y);
        EXPECT_EQ(outputs[i].DesktopCoordinates.right, monitors[i].x + monitors[i].width);
        EXPECT_EQ(outputs[i].DesktopCoordinates.bottom, monitors[i].y + monitors[i].height);
        EXPECT_TRUE(outputs[i].AttachedToDesktop);
    }
    auto named = [&](const wchar_t* name) {
        for (const auto& o : outputs)
            if (o.DeviceName == name) return &o;
        return static_cast<const CDxgiAdapterList::OutputDesc*>(nullptr);
    };
    ASSERT_NE(named(L"left"), nullptr);
    ASSERT_NE(named(L"right"), nullptr);
    EXPECT_EQ(named(L"right")->DesktopCoordinates.left, 640);
    EXPECT_EQ(named(L"left")->DesktopCoordinates.right, 640);

    // Out of range: no outputs and an empty description.
    list.GetOutputs(outputs, 1);
    EXPECT_TRUE(outputs.empty());
    list.GetOutputs(outputs, -1);
    EXPECT_TRUE(outputs.empty());
    EXPECT_TRUE(list.GetAdapterDesc(5).Description.empty());

    std::system("xrandr --delmonitor left >/dev/null 2>&1");
    std::system("xrandr --delmonitor right >/dev/null 2>&1");
    CDxgiAdapterList after;
    after.GetOutputs(outputs, 0);
    EXPECT_EQ(outputs.size(), ombrilo::x11::ListMonitors(dpy.get()).size());
    EXPECT_EQ(outputs.size(), monitors.size() - 2);
}

// Without a display every caller is served by an empty list.
TEST(DxgiAdapterList, NoDisplayGivesAnEmptyList) {
    std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":987", 1);
    CDxgiAdapterList list;
    EXPECT_EQ(list.GetCount(), 0);
    std::vector<CDxgiAdapterList::OutputDesc> outputs{CDxgiAdapterList::OutputDesc{}};
    list.GetOutputs(outputs, 0);
    EXPECT_TRUE(outputs.empty());
    setenv("DISPLAY", saved.c_str(), 1);
}
