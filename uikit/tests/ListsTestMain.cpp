// The list-control tests share one kit application with the program's
// list controls registered.
#include "platform/soui/soui.h"
#include "uikit/ListControls.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsListsTest");
    ombrilo::uikit::RegisterListControls(app);
    return RUN_ALL_TESTS();
}
