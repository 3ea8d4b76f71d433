#include "resources/UiResources.h"

#include <pugixml.hpp>

extern "C" void ui_resources_init();

using namespace SOUI;

namespace ombrilo::resources {
namespace {

bool InstallOne(SApplication& app, const SStringW& type, const SStringW& name, bool setCurrent) {
    pugi::xml_document doc;
    if (!app.LoadXmlDocument(doc, type, name)) return false;
    auto lang = std::make_shared<SLanguage>();
    if (!lang->Load(doc.child("language"))) return false;
    if (setCurrent) app.GetTranslator().SetLanguage(lang->Name());
    app.GetTranslator().InstallLanguage(lang);
    return true;
}
}  // namespace

std::shared_ptr<IResProvider> CreateProgramResProvider() {
    ui_resources_init();
    return std::make_shared<SResProviderEmbedded>(kProgramResIndex);
}

void SetupUiResources(SApplication& app) {
    // The kit's system resources first.
    auto sys = CreateProgramResProvider();
    pugi::xml_document doc;
    std::string data;
    if (sys->GetRawData(L"XML", L"SYS_XML_SKIN", data) && doc.load_buffer(data.data(), data.size())) {
        app.AddResProvider(sys, SStringW());
        app.GetSystemSkinPool().LoadSkins(doc.child("skin"));
        app.RemoveResProvider(sys.get());
    }
    // The control-name table needs no registration: layouts give numeric ids.
    app.AddResProvider(CreateProgramResProvider(), L"uidef:xml_init");
}

bool InstallLanguage(const SStringW& type, const SStringW& name, const SStringW& globalName,
                     const SStringW& globalType) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    bool main = InstallOne(*app, type, name, true);
    auto temp = CreateProgramResProvider();
    app->AddResProvider(temp, SStringW());
    bool global = InstallOne(*app, globalType, globalName, false);
    app->RemoveResProvider(temp.get());
    return main && global;
}

std::shared_ptr<GlobalUiDefinitions> LoadGlobalUiDefinitions(const SStringW& module, const SStringW& theme) {
    auto defs = std::make_shared<GlobalUiDefinitions>(theme);
    defs->loaded[0] = defs->skin.Load(module, L"UIDEFGLOBAL:global_skin");
    defs->loaded[1] = defs->style.Load(module, L"UIDEFGLOBAL:global_style");
    defs->loaded[2] = defs->color.Load(module, L"UIDEFGLOBAL:global_color");
    defs->loaded[3] = defs->themeStyle.Load(module, L"UIDEFGLOBAL:global_theme_style");
    return defs;
}

}  // namespace ombrilo::resources

namespace SOUI {

SSouiResourceLoader::~SSouiResourceLoader() {
    if (m_provider)
        if (auto* app = SApplication::getSingletonPtr()) app->RemoveResProvider(m_provider.get());
}

bool SSouiResourceLoader::Load(const SStringW& module, const SStringW& resName) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    if (!m_provider) {
        if (module == ombrilo::resources::kProgramResIndex) ombrilo::resources::CreateProgramResProvider();
        m_provider = std::make_shared<SResProviderEmbedded>(module);
        app->AddResProvider(m_provider, SStringW());
    }
    auto parts = SplitList(resName, L':');
    if (parts.size() != 2 || parts[0].empty() || parts[1].empty()) return false;
    pugi::xml_document doc;
    if (!app->LoadXmlDocument(doc, parts[0], parts[1])) return false;
    switch (m_kind) {
        case kStyle: app->GetGlobalStylePool().LoadStyles(doc.child("style")); break;
        case kThemeStyle: app->GetGlobalStylePool().LoadThemeStyle(doc.child("themeStyle"), m_theme); break;
        case kSkin: app->GetGlobalSkinPool().LoadSkins(doc.child("skin")); break;
        case kColor: app->LoadColors(doc.child("color")); break;
        case kString: app->LoadStrings(doc.child("string")); break;
    }
    return true;
}

}  // namespace SOUI
