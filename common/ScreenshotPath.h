#pragma once
// The path of a new screenshot in the output folder of the settings store.
// Kept apart from DataFolder.h: it needs the application core (link `core`).
#include <string>

#include "common/DataFolder.h"
#include "core/BllMain.h"

// The output-format catalogue entry belongs to the application core; only its
// name is used here, so any record with a `name` will do.
template <class Format>
std::wstring MakeScreenshotPath(Format format) {
    return MakeScreenshotPathIn(CBllMain::Instance()->GetSetting()->out_dir, std::wstring(format.name));
}

template <class Format>
void MakeScreenshotPath(std::wstring& out, Format format) {
    out = MakeScreenshotPath(format);
}
