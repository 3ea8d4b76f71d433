#include "resources/UiResources.h"
#include "uikit/NameTables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cwchar>
#include <set>
#include <string>

using namespace ombrilo::ui;

namespace {

TEST(NameTables, ControlNamesSortedUniqueAndFoundByOrderedSearch) {
    ASSERT_GT(kCtrlNameCount, 1u);
    for (size_t i = 1; i < kCtrlNameCount; ++i)
        EXPECT_LT(std::wcscmp(kCtrlNameTable[i - 1].name, kCtrlNameTable[i].name), 0) << i;
    std::set<int> ids;
    const wchar_t* const* ptrs = reinterpret_cast<const wchar_t* const*>(&names);
    for (size_t i = 0; i < kCtrlNameCount; ++i) {
        EXPECT_EQ(FindCtrlName(kCtrlNameTable[i].name), &kCtrlNameTable[i]);
        EXPECT_EQ(ptrs[i], kCtrlNameTable[i].name);  // the record points at its entry
        EXPECT_TRUE(ids.insert(kCtrlNameTable[i].id).second) << kCtrlNameTable[i].id;
    }
    // Upper case sorts before "_", which sorts before lower case.
    EXPECT_LT(std::wcscmp(L"AudioInputDeviceVolume", L"_name_start"), 0);
    EXPECT_LT(FindCtrlName(L"AudioInputDeviceVolume"), FindCtrlName(L"_name_start"));
    EXPECT_LT(FindCtrlName(L"_name_start"), FindCtrlName(L"btn_close"));
    EXPECT_EQ(FindCtrlId(L"_name_start"), 65535);
    EXPECT_GE(FindCtrlId(L"btn_close"), 65536);
    EXPECT_EQ(std::wstring(names.btn_close), L"btn_close");
}

TEST(NameTables, LookupIsExactAndCaseSensitive) {
    ASSERT_NE(FindCtrlName(L"btn_close"), nullptr);
    for (const wchar_t* miss : {L"BTN_CLOSE", L"Btn_close", L"btn_close ", L"btn_clos", L"", L"zzz"})
        EXPECT_EQ(FindCtrlName(miss), nullptr) << std::wstring(miss).size();
    EXPECT_EQ(FindCtrlName(nullptr), nullptr);
    EXPECT_EQ(FindCtrlId(L"BTN_CLOSE"), -1);
}

TEST(NameTables, EveryResourceIdentifierResolvesInTheEmbeddedResources) {
    auto provider = ombrilo::resources::CreateProgramResProvider();
    ASSERT_GT(kResIdCount, 0u);
    for (size_t i = 0; i < kResIdCount; ++i) {
        std::wstring id = kAllResIds[i];
        size_t c = id.find(L':');
        ASSERT_NE(c, std::wstring::npos);
        EXPECT_TRUE(provider->HasResource(id.substr(0, c), id.substr(c + 1))) << i;
        std::string data;
        EXPECT_TRUE(provider->GetRawData(id.substr(0, c), id.substr(c + 1), data)) << i;
        EXPECT_FALSE(data.empty()) << i;
    }
    // Groups keep the index's order and the same picture name in several groups.
    EXPECT_EQ(std::wstring(PNG.btn_close), L"PNG:btn_close");
    EXPECT_EQ(std::wstring(png_paint_tool.btn_close), L"png_paint_tool:btn_close");
    EXPECT_EQ(std::wstring(LAYOUTGLOBAL.part_main_caption), L"LAYOUTGLOBAL:part_main_caption");
    EXPECT_EQ(std::wstring(UIDEF.XML_INIT), L"UIDEF:XML_INIT");
    EXPECT_EQ(ResGroup_PNGSYSTEM::kCount, 34u);
}

}  // namespace
