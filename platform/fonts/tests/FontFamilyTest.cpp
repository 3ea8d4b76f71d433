// The stored font names against the fonts fontconfig knows on this machine
// (fonts-noto-cjk and fonts-noto-core come with the program's packages).
#include "platform/fonts/FontFamily.h"

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Every family name of every installed font.
std::set<std::string> InstalledFamilies() {
    std::set<std::string> out;
    FcInit();
    FcPattern* pat = FcPatternCreate();
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pat, os);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        FcChar8* name = nullptr;
        for (int k = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, k, &name) == FcResultMatch; ++k)
            out.insert(reinterpret_cast<const char*>(name));
    }
    if (fonts) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    return out;
}

TEST(FontFamily, StoredNamesMapToInstalledFamilies) {
    const std::set<std::string> installed = InstalledFamilies();
    ASSERT_TRUE(installed.count("Noto Sans CJK SC")) << "fonts-noto-cjk is not installed";
    ASSERT_TRUE(installed.count("Noto Sans")) << "fonts-noto-core is not installed";
    struct {
        const char* stored;
        const char* family;  // null: any installed family but the name itself
    } cases[] = {
        {"微软雅黑", "Noto Sans CJK SC"},  // the program's default face
        {"Microsoft YaHei", "Noto Sans CJK SC"},
        {"default", "Noto Sans CJK SC"},  // the language tables' name for it
        {"", "Noto Sans CJK SC"},
        {"Noto Sans CJK JP", "Noto Sans CJK JP"},  // installed: kept
        {"noto sans cjk jp", "Noto Sans CJK JP"},  // in its installed spelling
        {"Ombrilo No Such Face", "Noto Sans"},     // unknown: fontconfig falls back to the Latin face
        {"Segoe UI", "Noto Sans"},                 // a Windows family with no stand-in installed
        {"DejaVu Sans", "DejaVu Sans"},            // installed: kept
        {"monospace", nullptr},                    // fontconfig's own choice for a kind of face
    };
    for (const auto& c : cases) {
        const std::string got = ombrilo::fonts::InstalledFamily(c.stored);
        if (c.family) {
            EXPECT_EQ(got, c.family) << c.stored;
        } else {
            EXPECT_NE(got, c.stored);
            EXPECT_TRUE(installed.count(got)) << c.stored << " -> " << got;
        }
    }
}

}  // namespace
