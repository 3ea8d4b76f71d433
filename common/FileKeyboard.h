#pragma once
// Look of the on-screen keystroke overlay, kept in "config-keyboard.ini":
// read once when the object is made, written back when it is destroyed.
#include <cstdint>
#include <string>

#include "common/FileIni.h"

// The font records the overlay's font picker fills (field names and widths as
// the stored file knows them).
struct LOGFONTW {
    int32_t lfHeight = 0;
    int32_t lfWidth = 0;
    int32_t lfEscapement = 0;
    int32_t lfOrientation = 0;
    int32_t lfWeight = 0;
    uint8_t lfItalic = 0;
    uint8_t lfUnderline = 0;
    uint8_t lfStrikeOut = 0;
    uint8_t lfCharSet = 0;
    uint8_t lfOutPrecision = 0;
    uint8_t lfClipPrecision = 0;
    uint8_t lfQuality = 0;
    uint8_t lfPitchAndFamily = 0;
    wchar_t lfFaceName[32] = {};
};

struct CHOOSEFONTW {
    LOGFONTW* lpLogFont = nullptr;
    int32_t iPointSize = 0;  // tenths of a point
    uint32_t rgbColors = 0;  // text colour, red in the low byte
    uint16_t nFontType = 0;
    uint16_t missingAlignment = 0;  // stored as "MISSING_ALIGNMENT"
};

constexpr uint16_t BOLD_FONTTYPE = 0x0100;
constexpr uint16_t REGULAR_FONTTYPE = 0x0400;

// The two font records as stored in an INI file's "CHOOSEFONT" and
// "LOGFONT" sections, shared by the overlay's and the watermark editor's
// settings; only the defaults differ.
struct FontRecordDefaults {
    int32_t pointSize;  // tenths of a point
    uint32_t color;
    int32_t height;
};
class CFileIni;
void ReadFontRecords(CFileIni& ini, CHOOSEFONTW& chooseFont, LOGFONTW& logFont, const FontRecordDefaults& defaults);
void WriteFontRecords(CFileIni& ini, const CHOOSEFONTW& chooseFont, LOGFONTW& logFont);
// "face:%s;style:%s;size:%d;flags:%d" (flags 1 bold, 2 italic, 4 underline,
// 8 strike-out): the text source's font description.
std::wstring FormatFontDescription(const CHOOSEFONTW& chooseFont, const LOGFONTW& logFont);

// What the overlay's windows show; the window side applies it.
struct CKeyboardLook {
    uint32_t colorBkgnd = 0;  // with alpha in the top byte
    uint32_t colorText = 0;
    std::wstring font;  // "face:...,bold:0,...,size:N"
};

// Implemented by the windows that show the overlay's look.
class IKeyboardLookTarget {
public:
    virtual ~IKeyboardLookTarget() = default;
    virtual void SetBkgndColor(uint32_t color) = 0;
    virtual void SetTextColor(uint32_t color) = 0;
    virtual void SetFontAttribute(const std::wstring& font) = 0;
    virtual void RequestRelayout() = 0;
};

class CFileKeyboard : public CFileIni {
public:
    CFileKeyboard();
    // Reads path instead of the data folder's file (tools and tests).
    explicit CFileKeyboard(const std::wstring& path);
    ~CFileKeyboard() override;

    CKeyboardLook GetLook(bool fixedSize) const;
    int ApplyToWindow(IKeyboardLookTarget* window, bool fixedSize) const;
    std::wstring FormatFontDescription() const;

    bool enable = false;
    CHOOSEFONTW chooseFont;
    LOGFONTW logFont;
    uint32_t colorBkgnd = 0;
    float alphaBkgnd = 0;

    // Writes the file now, atomically; false when it could not be written.
    bool Save();

private:
    void Load();
};
