#include "resources/UiResources.h"
#include "uikit/ThemeName.h"
#include "shell/EngineLanguage.h"
#include "shell/tests/ShellTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;
using namespace ombrilo::resources;
using namespace ombrilo::shell;

namespace {

TEST(UiResources, SetupGivesSystemSkinsAndTheInitialDefinition) {
    auto& app = SApplication::getSingleton();
    auto chk = app.GetSkin(L"_skin.sys.checkbox");
    ASSERT_TRUE(chk);
    EXPECT_EQ(chk->GetStates(), 8);
    EXPECT_EQ(chk->GetSkinSize(), CSize(16, 16));
    ASSERT_NE(app.GetObjDefAttr(L"comboboxex"), nullptr);  // program tags too, any case
    EXPECT_EQ(app.GetNamedString(L"title").value_or(L""), L"Ombrilo");
    EXPECT_EQ(app.GetDefFont().pixelSize(), 14);
}

TEST(UiResources, LanguageTablesBothInstalledUnderEn) {
    auto& app = SApplication::getSingleton();
    EXPECT_TRUE(InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL"));
    EXPECT_EQ(app.GetTranslator().GetLanguage(), L"en");
    EXPECT_EQ(app.tr(L"开始录制", L"text"), L"Start Recording");  // main table, named context
    EXPECT_EQ(app.tr(L"知道了", L"text"), L"Got it");             // only in the shared dialogs' table
    EXPECT_EQ(app.tr(L"当前任务正在执行中，移除任务失败！", L"text"), L"当前任务正在执行中，移除任务失败！");
    EXPECT_EQ(app.tr(L"编辑", L"text"), L"Edit");              // in the unnamed context, found from any
    EXPECT_EQ(app.tr(L"没有这一条", L"text"), L"没有这一条");  // no entry: shown unchanged
    EXPECT_FALSE(InstallLanguage(L"lang", L"en", L"xx", L"LANGGLOBAL"));
    EXPECT_FALSE(InstallLanguage(L"lang", L"xx", L"en", L"LANGGLOBAL"));

    // A layout text without an entry stays Chinese; one with an entry is English.
    SHostWnd host;
    ASSERT_NE(shelltest::CreateFromXml(host, R"(<SOUI name="dlg_x"><root>
      <text name="t1" text="没有这条翻译"/><text name="t2" text="关闭"/></root></SOUI>)"),
              0u);
    EXPECT_EQ(host.FindChildByName(L"t1")->GetWindowText(), L"没有这条翻译");
    EXPECT_EQ(host.FindChildByName(L"t2")->GetWindowText(), L"Close");
    host.DestroyWindow();
}

// The engine's start-up errors under the English tables, including the ones
// that carry a code or a path; an unknown text stays as it is.
TEST(UiResources, EngineErrorsAreShownTranslated) {
    ASSERT_TRUE(InstallLanguage(L"lang", L"en", L"en", L"LANGGLOBAL"));
    const struct {
        const char* engine;
        const wchar_t* shown;
    } cases[] = {
        {"初始化模块失败", L"Failed to initialise the capture modules"},
        {"初始化音频线程失败", L"Failed to initialise the audio thread"},
        {"初始化图像渲染失败（错误代码：-4）", L"Failed to initialise graphics rendering (error code: -4)"},
        {"加载了模块目录之外的捕获模块：/opt/x/capture.so",
         L"A capture module from outside the module folder was loaded: /opt/x/capture.so"},
        {"初始化图像渲染失败（错误代码：", L"初始化图像渲染失败（错误代码："},  // cut short: no match
        {"某个未知的错误", L"某个未知的错误"},
    };
    for (const auto& c : cases) EXPECT_EQ(TranslateEngineError(c.engine), c.shown) << c.engine;

    const struct {
        const wchar_t* language;
        const char* locale;
    } locales[] = {{L"en", "en-US"}, {L"zh", "zh-CN"}, {L"pt-BR", "pt-BR"}, {L"", "en-US"}};
    for (const auto& l : locales) EXPECT_EQ(ObsLocaleForLanguage(l.language), l.locale);
}

TEST(UiResources, GlobalDefinitionsLoadInOrderWithTheDefaultThemeOnly) {
    auto& app = SApplication::getSingleton();
    EXPECT_EQ(ombrilo::uikit::GetThemeName(), L"default");
    EXPECT_EQ(ombrilo::uikit::GetDlgThemeName(), L"default");
    auto defs = LoadGlobalUiDefinitions(kProgramResIndex, ombrilo::uikit::GetThemeName());
    for (bool ok : defs->loaded) EXPECT_TRUE(ok);
    EXPECT_EQ(app.GetNamedColor(L"border").value_or(0), RGBA(0xDD, 0xDD, 0xDD, 255));
    EXPECT_EQ(app.GetNamedColor(L"font_nm").value_or(0), RGBA(0x44, 0x44, 0x44, 255));
    auto close = app.GetSkin(L"gs_btn_close");
    ASSERT_TRUE(close);
    EXPECT_EQ(close->GetSkinSize(), CSize(30, 30));
    const AttrList* mask = app.GetStyle(L"gts_mask_bkgnd");
    ASSERT_NE(mask, nullptr);
    EXPECT_EQ(mask->front().second, L"#33333388");
    const AttrList* hline = app.GetStyle(L"cls_hline");
    ASSERT_NE(hline, nullptr);
    EXPECT_EQ(hline->front().second, L"#EEEEEE");         // the default section's value
    EXPECT_EQ(app.GetStyle(L"cls_dark_panel"), nullptr);  // only the "dark" section has it
}

TEST(UiResources, LoaderRefusesBadNamesAndLoadsStrings) {
    auto& app = SApplication::getSingleton();
    SSouiResourceLoader loader(SSouiResourceLoader::kString);
    EXPECT_FALSE(loader.Load(kProgramResIndex, L"global_skin"));
    EXPECT_FALSE(loader.Load(kProgramResIndex, L"a:b:c"));
    EXPECT_FALSE(loader.Load(kProgramResIndex, L"UIDEFGLOBAL:nope"));
    EXPECT_TRUE(loader.Load(kProgramResIndex, L"values:string"));
    // The resource table and the build must name one version.
    EXPECT_EQ(app.GetNamedString(L"version").value_or(L""), L"" OMBRILO_VERSION);
}

}  // namespace
