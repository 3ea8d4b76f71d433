#include "core/ScreenshotPath.h"

#include "common/DataFolder.h"
#include "core/BllMain.h"

std::wstring MakeScreenshotPath(const CFormatInfo& format) {
    return MakeScreenshotPathIn(CBllMain::Instance()->GetSetting()->out_dir, format.name);
}

void MakeScreenshotPath(std::wstring& out, CFormatInfo format) { out = MakeScreenshotPath(format); }
