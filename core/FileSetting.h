#pragma once
// The settings store over "setting.ini" (sections main, param, hotkey,
// window, compat). Only what the common library needs so far.
#include <string>

#include "common/FileIni.h"

class CFileSetting : public CFileIni {
public:
    CFileSetting() = default;
    // Reads the file at path (created empty when missing).
    void Load(const std::wstring& path);

    std::wstring out_dir;  // [param] output folder of recordings
};
