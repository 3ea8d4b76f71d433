#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/ScreenshotPath.h"
#include "common/StrConv.h"
#include "core/BllMain.h"

namespace {
struct FormatEntry {
    std::wstring name;
};
}  // namespace

// The screenshot path takes its folder from the settings store of the
// business object, as "setting.ini" in the data folder holds it.
TEST(ScreenshotPath, UsesOutDirOfTheSettingsStore) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    std::filesystem::create_directories(std::string(data) + "/Ombrilo");
    {
        CFileIni ini;
        ini.SetFilePath(GetSettingIniPath());
        ini.SetSection(L"param");
        ini.WriteString(L"out_dir", L"/tmp/录像");
    }
    EXPECT_EQ(CBllMain::Instance(), CBllMain::Instance());
    EXPECT_EQ(CBllMain::Instance()->GetSetting()->out_dir, L"/tmp/录像");
    std::wstring path = MakeScreenshotPath(FormatEntry{L"JPG"});
    EXPECT_EQ(path.rfind(L"/tmp/录像/screenshot_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), L".jpg");
    std::wstring second;
    MakeScreenshotPath(second, FormatEntry{L"JPG"});
    EXPECT_NE(second, path);
}
