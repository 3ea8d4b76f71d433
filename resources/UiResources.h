#pragma once
// The program's UI resources and language: its resource provider, the
// English translation tables and the global UI definitions. Only the window
// kit lies beneath, so any part of the program, its tests and tools may use it.
#include "platform/soui/soui.h"

#include <memory>

namespace ombrilo::resources {

// The program's embedded resources (layouts, skins, images, translations).
inline constexpr const wchar_t* kProgramResIndex = L":/uires/uires.idx";
std::shared_ptr<SOUI::IResProvider> CreateProgramResProvider();

// At start-up: the kit's system skins ("XML:SYS_XML_SKIN"), then the
// program's provider with its initial definition "uidef:xml_init".
void SetupUiResources(SOUI::SApplication& app);

// Installs the main table (type:name) and the shared dialogs' table
// (globalType:globalName); true only when both loaded.
bool InstallLanguage(const SOUI::SStringW& type, const SOUI::SStringW& name, const SOUI::SStringW& globalName,
                     const SOUI::SStringW& globalType);

// Skin, style, colour, theme style from "UIDEFGLOBAL:global_*", in that
// order; the theme style is the named theme's. The loaders live in the
// returned holder until shut-down.
class GlobalUiDefinitions;
std::shared_ptr<GlobalUiDefinitions> LoadGlobalUiDefinitions(const SOUI::SStringW& module, const SOUI::SStringW& theme);

}  // namespace ombrilo::resources

namespace SOUI {

// Loads one kind of global UI definition into the kit's pools.
class SSouiResourceLoader {
public:
    enum Kind { kStyle = 0, kThemeStyle = 1, kSkin = 2, kColor = 3, kString = 4 };
    // theme: the section a kThemeStyle loader takes.
    explicit SSouiResourceLoader(Kind kind, const SStringW& theme = L"default") : m_kind(kind), m_theme(theme) {}
    ~SSouiResourceLoader();
    SSouiResourceLoader(const SSouiResourceLoader&) = delete;
    SSouiResourceLoader& operator=(const SSouiResourceLoader&) = delete;
    // module: the resource index standing in for the program's module.
    // resName: "type:name"; false when it does not split in two or the XML
    // does not load.
    bool Load(const SStringW& module, const SStringW& resName);
    Kind GetKind() const { return m_kind; }

private:
    Kind m_kind;
    SStringW m_theme;
    std::shared_ptr<IResProvider> m_provider;
};

}  // namespace SOUI

namespace ombrilo::resources {
class GlobalUiDefinitions {
public:
    explicit GlobalUiDefinitions(const SOUI::SStringW& theme)
        : themeStyle(SOUI::SSouiResourceLoader::kThemeStyle, theme) {}
    SOUI::SSouiResourceLoader skin{SOUI::SSouiResourceLoader::kSkin};
    SOUI::SSouiResourceLoader style{SOUI::SSouiResourceLoader::kStyle};
    SOUI::SSouiResourceLoader color{SOUI::SSouiResourceLoader::kColor};
    SOUI::SSouiResourceLoader themeStyle;
    bool loaded[4] = {false, false, false, false};  // in load order
};
}  // namespace ombrilo::resources
