// Web tests that need the window kit: one application object, the web
// control registered, and Qt WebEngine set up for a software-only display.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>
#include <pugixml.hpp>

#include "platform/soui/soui.h"
#include "web/WkeWebkit.h"
#include "web/engine/QtWebView.h"

extern "C" void ui_resources_init();

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Test runs only: no GPU here, and the engine's sandbox refuses to run as root.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --single-process", 0);
    if (geteuid() == 0) setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    SOUI::SApplication app(argc, argv, L"ClsWebTest");
    // The program's resources and global definitions, as start-up loads them.
    ui_resources_init();
    app.AddResProvider(std::make_shared<SOUI::SResProviderEmbedded>(L":/uires/uires.idx"), L"uidef:xml_init");
    pugi::xml_document doc;
    if (app.LoadXmlDocument(doc, L"UIDEFGLOBAL", L"global_skin")) app.GetGlobalSkinPool().LoadSkins(doc.child("skin"));
    if (app.LoadXmlDocument(doc, L"UIDEFGLOBAL", L"global_style"))
        app.GetGlobalStylePool().LoadStyles(doc.child("style"));
    if (app.LoadXmlDocument(doc, L"UIDEFGLOBAL", L"global_theme_style"))
        app.GetGlobalStylePool().LoadThemeStyle(doc.child("themeStyle"), L"default");
    if (app.LoadXmlDocument(doc, L"LANGGLOBAL", L"en")) {
        auto lang = std::make_shared<SOUI::SLanguage>();
        lang->Load(doc.child("language"));
        app.GetTranslator().InstallLanguage(lang);
    }
    ombrilo::web::RegisterWebControls();
    ombrilo::web::InstallQtWebEngine();
    return RUN_ALL_TESTS();
}
