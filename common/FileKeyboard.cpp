#include "common/FileKeyboard.h"

#include <cwchar>

#include "common/DataFolder.h"
#include "common/PathUtil.h"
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
    // The file is read once; every key below reads from memory.
    BeginUpdate();

    SetSection(L"APP");
    enable = ReadBool(L"enable", false);

    ReadFontRecords(*this, chooseFont, logFont, {180, 0xFFFFFF, -24});
    SetSection(L"COLOR");
    colorBkgnd = ReadDword(L"colorBkgnd", 0xFF333333);
    alphaBkgnd = ReadFloat(L"alphaBkgnd", 0.2f);
    AbandonUpdate();
}

bool CFileKeyboard::Save() {
    MakeDirTree(GetPathDir(GetFilePath()));
    BeginUpdate();
    SetSection(L"APP");
    WriteBool(L"enable", enable);

    WriteFontRecords(*this, chooseFont, logFont);
    SetSection(L"COLOR");
    WriteDword(L"colorBkgnd", colorBkgnd);
    WriteFloat(L"alphaBkgnd", alphaBkgnd);
    return CommitUpdate();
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

std::wstring CFileKeyboard::FormatFontDescription() const { return ::FormatFontDescription(chooseFont, logFont); }

namespace {
// The byte fields of the LOGFONT section, in writing order, with their
// defaults.
struct ByteField {
    const wchar_t* key;
    uint8_t LOGFONTW::*field;
    int def;
};
constexpr ByteField kByteFields[] = {
    {L"lfItalic", &LOGFONTW::lfItalic, 0},
    {L"lfUnderline", &LOGFONTW::lfUnderline, 0},
    {L"lfStrikeOut", &LOGFONTW::lfStrikeOut, 0},
    {L"lfCharSet", &LOGFONTW::lfCharSet, 0},
    {L"lfOutPrecision", &LOGFONTW::lfOutPrecision, 0},
    {L"lfClipPrecision", &LOGFONTW::lfClipPrecision, 0},
    {L"lfQuality", &LOGFONTW::lfQuality, 1},
    {L"lfPitchAndFamily", &LOGFONTW::lfPitchAndFamily, 0},
};
}  // namespace

void ReadFontRecords(CFileIni& ini, CHOOSEFONTW& chooseFont, LOGFONTW& logFont, const FontRecordDefaults& defaults) {
    ini.SetSection(L"CHOOSEFONT");
    chooseFont.iPointSize = ini.ReadInt(L"iPointSize", defaults.pointSize);
    chooseFont.nFontType = static_cast<uint16_t>(ini.ReadInt(L"nFontType", REGULAR_FONTTYPE));
    chooseFont.rgbColors = ini.ReadDword(L"rgbColors", defaults.color);
    chooseFont.missingAlignment = static_cast<uint16_t>(ini.ReadInt(L"MISSING_ALIGNMENT", 0));

    ini.SetSection(L"LOGFONT");
    logFont.lfHeight = ini.ReadInt(L"lfHeight", defaults.height);
    logFont.lfWidth = ini.ReadInt(L"lfWidth", 0);
    logFont.lfEscapement = ini.ReadInt(L"lfEscapement", 0);
    logFont.lfOrientation = ini.ReadInt(L"lfOrientation", 0);
    logFont.lfWeight = ini.ReadInt(L"lfWeight", 0);
    for (const ByteField& b : kByteFields) logFont.*b.field = static_cast<uint8_t>(ini.ReadInt(b.key, b.def));
    std::wstring face = ini.ReadString(L"lfFaceName", L"微软雅黑");
    // The field holds 31 characters and the zero; a longer name is cut.
    std::wcsncpy(logFont.lfFaceName, face.c_str(), 31);
    logFont.lfFaceName[31] = L'\0';
}

void WriteFontRecords(CFileIni& ini, const CHOOSEFONTW& chooseFont, LOGFONTW& logFont) {
    ini.SetSection(L"CHOOSEFONT");
    ini.WriteInt(L"iPointSize", chooseFont.iPointSize);
    ini.WriteInt(L"nFontType", chooseFont.nFontType);
    ini.WriteDword(L"rgbColors", chooseFont.rgbColors);
    ini.WriteInt(L"MISSING_ALIGNMENT", chooseFont.missingAlignment);

    ini.SetSection(L"LOGFONT");
    ini.WriteInt(L"lfHeight", logFont.lfHeight);
    ini.WriteInt(L"lfWidth", logFont.lfWidth);
    ini.WriteInt(L"lfEscapement", logFont.lfEscapement);
    ini.WriteInt(L"lfOrientation", logFont.lfOrientation);
    ini.WriteInt(L"lfWeight", logFont.lfWeight);
    for (const ByteField& b : kByteFields) ini.WriteByte(b.key, logFont.*b.field);
    logFont.lfFaceName[31] = L'\0';
    ini.WriteSz(L"lfFaceName", logFont.lfFaceName);
}

std::wstring FormatFontDescription(const CHOOSEFONTW& chooseFont, const LOGFONTW& logFont) {
    int flags = ((chooseFont.nFontType & BOLD_FONTTYPE) ? 1 : 0) | (logFont.lfItalic ? 2 : 0) |
                (logFont.lfUnderline ? 4 : 0) | (logFont.lfStrikeOut ? 8 : 0);
    return FormatString(L"face:%ls;style:%ls;size:%d;flags:%d", logFont.lfFaceName, L"", chooseFont.iPointSize / 10,
                        flags);
}
