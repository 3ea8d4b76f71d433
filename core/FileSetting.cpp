#include "core/FileSetting.h"

#include "common/DataFolder.h"

void CFileSetting::Load(const std::wstring& path) {
    SetFilePath(path);
    SetSection(L"param");
    out_dir = ReadString(L"out_dir", GetMyVideosFolder() + L"/Vornhal Screen Recorder");
}
