#include <gtest/gtest.h>

#include <filesystem>

#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/StrConv.h"
#include "core/BllMain.h"
#include "core/ScreenshotPath.h"

// The screenshot path takes its folder from the settings store of the
// business object, as "setting.ini" holds it.
TEST(ScreenshotPath, UsesOutDirOfTheSettingsStore) {
    std::filesystem::create_directories(std::filesystem::path(StrW2U8(GetSettingIniPath())).parent_path());
    {
        CFileIni ini;
        ini.SetFilePath(GetSettingIniPath());
        ini.SetSection(L"param");
        ini.WriteString(L"out_dir", L"/tmp/录像");
    }
    EXPECT_EQ(CBllMain::Instance(), CBllMain::Instance());
    EXPECT_EQ(CBllMain::Instance()->GetSetting()->out_dir, L"/tmp/录像");
    std::wstring path = MakeScreenshotPath(GetFormatInfo(L"jpg"));
    EXPECT_EQ(path.rfind(L"/tmp/录像/screenshot_", 0), 0u);
    EXPECT_EQ(path.substr(path.size() - 4), L".jpg");
    std::wstring second;
    MakeScreenshotPath(second, GetFormatInfo(L"jpg"));
    EXPECT_NE(second, path);
}
