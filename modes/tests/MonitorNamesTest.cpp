// Monitor names: plain numbers in compatibility mode or without outputs,
// else the name of the output that covers exactly the monitor.
#include <gtest/gtest.h>

#include "modes/DisplayEnum.h"

namespace {
CDxgiAdapterList::OutputDesc Output(const wchar_t* name, int l, int t, int r, int b) {
    CDxgiAdapterList::OutputDesc o;
    o.DeviceName = name;
    o.DesktopCoordinates = {l, t, r, b};
    o.AttachedToDesktop = true;
    return o;
}
}  // namespace

TEST(MonitorNames, ByNumberOrByTheOutputCoveringTheMonitor) {
    const MonitorRectMap rects = {{0, CRecRect(0, 1920, 0, 1080)}, {1, CRecRect(1920, 3840, 0, 1080)}};
    const MonitorRectMap same = {{0, CRecRect(0, 1920, 0, 1080)}, {1, CRecRect(0, 1920, 0, 1080)}};
    const AdapterOutputMap outputs = {{0, Output(L"\\\\.\\DISPLAY1", 0, 0, 1920, 1080)},
                                      {1, Output(L"HDMI-1", 1920, 0, 3840, 1080)}};
    struct Case {
        const char* what;
        MonitorRectMap rects;
        AdapterOutputMap outputs;
        bool compat;
        MonitorNameMap expected;
    } cases[] = {
        {"compatibility mode numbers them from 1", rects, outputs, true, {{L"Display 1", 0}, {L"Display 2", 1}}},
        {"no outputs: numbers too", rects, {}, false, {{L"Display 1", 0}, {L"Display 2", 1}}},
        {"outputs name them; a device path shortens", rects, outputs, false, {{L"Display1", 0}, {L"HDMI-1", 1}}},
        {"a monitor no output covers exactly gets no name",
         rects,
         {{0, Output(L"HDMI-1", 1920, 0, 3840, 1000)}, {1, Output(L"DP-1", 0, 0, 1920, 1080)}},
         false,
         {{L"DP-1", 0}}},
        {"two monitors on one output: the first keeps the name",
         same,
         {{0, Output(L"DP-1", 0, 0, 1920, 1080)}},
         false,
         {{L"DP-1", 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MonitorNameMap out;
        NameMonitors(c.rects, c.outputs, c.compat, out);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(MonitorNames, NegativeOrUnknownAdapterHasNoOutputs) {
    EXPECT_TRUE(GetAdapterOutputMap(-1).empty());
    EXPECT_TRUE(GetAdapterOutputMap(1 << 20).empty());
}
