#include "dialogs/FileFontSetting.h"

#include "common/DataFolder.h"
#include "common/PathUtil.h"

CFileFontSetting::CFileFontSetting() : CFileFontSetting(GetFontSettingPath()) {}

CFileFontSetting::CFileFontSetting(const std::wstring& path) {
    SetFilePath(path);
    Load();
}

CFileFontSetting::~CFileFontSetting() { Save(); }

void CFileFontSetting::Load() {
    chooseFont = CHOOSEFONTW{};
    logFont = LOGFONTW{};
    chooseFont.lpLogFont = &logFont;
    // The file is read once; every key below reads from memory.
    BeginUpdate();
    ReadFontRecords(*this, chooseFont, logFont, {360, 0, -21});
    AbandonUpdate();
}

bool CFileFontSetting::Save() {
    MakeDirTree(GetPathDir(GetFilePath()));
    BeginUpdate();
    WriteFontRecords(*this, chooseFont, logFont);
    return CommitUpdate();
}

std::wstring CFileFontSetting::FormatFontDescription() const { return ::FormatFontDescription(chooseFont, logFont); }
