#pragma once
// The path of a new screenshot in the output folder of the settings store.
#include <string>

#include "core/FormatInfo.h"

std::wstring MakeScreenshotPath(const CFormatInfo& format);
void MakeScreenshotPath(std::wstring& out, CFormatInfo format);
