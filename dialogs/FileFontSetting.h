#pragma once
// The watermark editor's last chosen font, kept in "config-font.ini": read
// when the object is made, written (atomically) when it goes.
#include <string>

#include "common/FileIni.h"
#include "common/FileKeyboard.h"

class CFileFontSetting : public CFileIni {
public:
    CFileFontSetting();
    // Reads path instead of the configuration folder's file (tests).
    explicit CFileFontSetting(const std::wstring& path);
    ~CFileFontSetting() override;

    bool Save();
    // "face:%s;style:%s;size:%d;flags:%d" (flags 1 bold, 2 italic, 4
    // underline, 8 strike-out), the text source's font description.
    std::wstring FormatFontDescription() const;

    CHOOSEFONTW chooseFont;
    LOGFONTW logFont;

private:
    void Load();
};
