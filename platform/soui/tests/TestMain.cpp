// Kit tests share one application object with the test resources installed.
#include "platform/soui/soui.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstdlib>
#include <memory>

extern "C" void soui_test_res_init();

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    soui_test_res_init();
    SOUI::SApplication app(argc, argv, L"ClsKitTest");
    app.AddResProvider(std::make_shared<SOUI::SResProviderEmbedded>(L":/souitest/uires.idx"), L"uidef:xml_init");
    for (const wchar_t* type : {L"lang", L"LANGGLOBAL"}) {
        pugi::xml_document doc;
        if (app.LoadXmlDocument(doc, type, L"en")) {
            auto lang = std::make_shared<SOUI::SLanguage>();
            lang->Load(doc.child("language"));
            app.GetTranslator().InstallLanguage(lang);
        }
    }
    return RUN_ALL_TESTS();
}
