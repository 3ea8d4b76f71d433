#include "common/FileKeyboard.h"

#include <cwchar>

#include "common/DataFolder.h"
#include "common/StrConv.h"

CFileKeyboard::CFileKeyboard() : CFileKeyboard(GetKeyboardSettingPath()) {}

CFileKeyboard::CFileKeyboard(const std::wstring& path) {
    chooseFont.lpLogFont = &logFont;
    SetFilePath(path);
    Load();
}

CFileKeyboard::~CFileKeyboard() { Save(); }

void CFileKeyboard::Load() {
    chooseFont = CHOOSEFONTW{};
    chooseFont.lpLogFont = &logFont;
    logFont = LOGFONTW{};

    SetSection(L"APP");
    enable = ReadBool(L"enable", false);

    SetSection(L"CHOOSEFONT");
    chooseFont.iPointSize = ReadInt(L"iPointSize", 180);
    chooseFont.nFontType = static_cast<uint16_t>(ReadInt(L"nFontType", REGULAR_FONTTYPE));
    chooseFont.rgbColors = ReadDword(L"rgbColors", 0xFFFFFF);
    chooseFont.missingAlignment = static_cast<uint16_t>(ReadInt(L"MISSING_ALIGNMENT", 0));

    SetSection(L"LOGFONT");
    logFont.lfHeight = ReadInt(L"lfHeight", -24);
    logFont.lfWidth = ReadInt(L"lfWidth", 0);
    logFont.lfEscapement = ReadInt(L"lfEscapement", 0);
    logFont.lfOrientation = ReadInt(L"lfOrientation", 0);
    logFont.lfWeight = ReadInt(L"lfWeight", 0);
    logFont.lfItalic = static_cast<uint8_t>(ReadInt(L"lfItalic", 0));
    logFont.lfUnderline = static_cast<uint8_t>(ReadInt(L"lfUnderline", 0));
    logFont.lfStrikeOut = static_cast<uint8_t>(ReadInt(L"lfStrikeOut", 0));
    logFont.lfCharSet = static_cast<uint8_t>(ReadInt(L"lfCharSet", 0));
    logFont.lfOutPrecision = static_cast<uint8_t>(ReadInt(L"lfOutPrecision", 0));
    logFont.lfClipPrecision = static_cast<uint8_t>(ReadInt(L"lfClipPrecision", 0));
    logFont.lfQuality = static_cast<uint8_t>(ReadInt(L"lfQuality", 1));
    logFont.lfPitchAndFamily = static_cast<uint8_t>(ReadInt(L"lfPitchAndFamily", 0));
    std::wstring face = ReadString(L"lfFaceName", L"微软雅黑");
    // The field holds 31 characters and the zero; a longer name is cut.
    std::wcsncpy(logFont.lfFaceName, face.c_str(), 31);
    logFont.lfFaceName[31] = L'\0';

    SetSection(L"COLOR");
    colorBkgnd = ReadDword(L"colorBkgnd", 0xFF333333);
    alphaBkgnd = ReadFloat(L"alphaBkgnd", 0.2f);
}

void CFileKeyboard::Save() {
    SetSection(L"APP");
    WriteBool(L"enable", enable);

    SetSection(L"CHOOSEFONT");
    WriteInt(L"iPointSize", chooseFont.iPointSize);
    WriteInt(L"nFontType", chooseFont.nFontType);
    WriteDword(L"rgbColors", chooseFont.rgbColors);
    WriteInt(L"MISSING_ALIGNMENT", chooseFont.missingAlignment);

    SetSection(L"LOGFONT");
    WriteInt(L"lfHeight", logFont.lfHeight);
    WriteInt(L"lfWidth", logFont.lfWidth);
    WriteInt(L"lfEscapement", logFont.lfEscapement);
    WriteInt(L"lfOrientation", logFont.lfOrientation);
    WriteInt(L"lfWeight", logFont.lfWeight);
    WriteByte(L"lfItalic", logFont.lfItalic);
    WriteByte(L"lfUnderline", logFont.lfUnderline);
    WriteByte(L"lfStrikeOut", logFont.lfStrikeOut);
    WriteByte(L"lfCharSet", logFont.lfCharSet);
    WriteByte(L"lfOutPrecision", logFont.lfOutPrecision);
    WriteByte(L"lfClipPrecision", logFont.lfClipPrecision);
    WriteByte(L"lfQuality", logFont.lfQuality);
    WriteByte(L"lfPitchAndFamily", logFont.lfPitchAndFamily);
    logFont.lfFaceName[31] = L'\0';
    WriteSz(L"lfFaceName", logFont.lfFaceName);

    SetSection(L"COLOR");
    WriteDword(L"colorBkgnd", colorBkgnd);
    WriteFloat(L"alphaBkgnd", alphaBkgnd);
}

CKeyboardLook CFileKeyboard::GetLook(bool fixedSize) const {
    CKeyboardLook look;
    float a = 255.0f - alphaBkgnd * 255.0f;
    auto alpha = static_cast<uint32_t>(static_cast<int32_t>(a) & 0xFF);
    look.colorBkgnd = ((alpha << 24) | 0x00FFFFFF) & colorBkgnd;
    look.colorText = chooseFont.rgbColors | 0xFF000000;
    look.font = FormatString(L"face:%ls,bold:%ls,italic:%ls,strike:%ls,underline:%ls,size:%d", logFont.lfFaceName,
                             (chooseFont.nFontType & BOLD_FONTTYPE) ? L"1" : L"0", logFont.lfItalic ? L"1" : L"0",
                             logFont.lfStrikeOut ? L"1" : L"0", logFont.lfUnderline ? L"1" : L"0",
                             fixedSize ? 20 : chooseFont.iPointSize / 10);
    return look;
}

int CFileKeyboard::ApplyToWindow(IKeyboardLookTarget* window, bool fixedSize) const {
    if (!window) return -1;
    CKeyboardLook look = GetLook(fixedSize);
    window->SetBkgndColor(look.colorBkgnd);
    window->SetTextColor(look.colorText);
    window->SetFontAttribute(look.font);
    window->RequestRelayout();
    return 0;
}

std::wstring CFileKeyboard::FormatFontDescription() const {
    int flags = ((chooseFont.nFontType & BOLD_FONTTYPE) ? 1 : 0) | (logFont.lfItalic ? 2 : 0) |
                (logFont.lfUnderline ? 4 : 0) | (logFont.lfStrikeOut ? 8 : 0);
    return FormatString(L"face:%ls;style:%ls;size:%d;flags:%d", logFont.lfFaceName, L"", chooseFont.iPointSize / 10,
                        flags);
}
