// Web tests that need the window kit: one application object, the web
// control registered, and Qt WebEngine set up for a software-only display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>

#include "platform/soui/soui.h"
#include "web/WkeWebkit.h"
#include "web/engine/QtWebView.h"

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test runs only: no GPU here, and the engine's sandbox refuses to run as root.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --single-process", 0);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SOUI::SApplication app(argc, argv, L"ClsWebTest");
    ombrilo::web::RegisterWebControls();
    ombrilo::web::InstallQtWebEngine();
    return RUN_ALL_TESTS();
}
