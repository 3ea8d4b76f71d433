#pragma once
// UI resources and language: the program's resource provider, the English
// translation tables, the global UI definitions and the theme names.
#include "platform/soui/soui.h"

#include <memory>

namespace ombrilo::shell {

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
// order. The loaders live in the returned holder until shut-down.
class GlobalUiDefinitions;
std::shared_ptr<GlobalUiDefinitions> LoadGlobalUiDefinitions(const SOUI::SStringW& module, const SOUI::SStringW& theme);

// The UI theme and the dialog theme: both "default" for the whole run.
SOUI::SStringW GetThemeName();
SOUI::SStringW GetDlgThemeName();

}  // namespace ombrilo::shell

namespace SOUI {

// Loads one kind of global UI definition into the kit's pools.
class SSouiResourceLoader {
public:
    enum Kind { kStyle = 0, kThemeStyle = 1, kSkin = 2, kColor = 3, kString = 4 };
    explicit SSouiResourceLoader(Kind kind) : m_kind(kind) {}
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
    std::shared_ptr<IResProvider> m_provider;
};

}  // namespace SOUI

namespace ombrilo::shell {
class GlobalUiDefinitions {
public:
    SOUI::SSouiResourceLoader skin{SOUI::SSouiResourceLoader::kSkin};
    SOUI::SSouiResourceLoader style{SOUI::SSouiResourceLoader::kStyle};
    SOUI::SSouiResourceLoader color{SOUI::SSouiResourceLoader::kColor};
    SOUI::SSouiResourceLoader themeStyle{SOUI::SSouiResourceLoader::kThemeStyle};
    bool loaded[4] = {false, false, false, false};  // in load order
};
}  // namespace ombrilo::shell
