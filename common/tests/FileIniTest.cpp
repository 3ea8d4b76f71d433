#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "TestDir.h"
#include "common/FileIni.h"
#include "common/FileKeyboard.h"

namespace {
std::wstring FileText(const std::filesystem::path& p) {
    std::string bytes = TempDirTest::ReadFile(p);
    if (bytes.size() < 2 || bytes.compare(0, 2, "\xFF\xFE") != 0) return L"<no BOM>";
    return Utf16LeToWide(bytes.data() + 2, bytes.size() - 2);
}
}  // namespace

using FileIni = TempDirTest;

TEST_F(FileIni, NewFileIsUtf16WithBomAndCrlf) {
    CFileIni ini;
    ini.SetFilePath(W("a.ini"));
    EXPECT_EQ(ReadFile(P("a.ini")), "\xFF\xFE");
    ini.SetSection(L"main");
    EXPECT_TRUE(ini.WriteString(L"name", L"中文 text"));
    ini.SetSection(L"param");
    EXPECT_TRUE(ini.WriteInt(L"n", 5));
    ini.SetSection(L"main");
    EXPECT_TRUE(ini.WriteInt(L"second", 2));  // joins its own section
    EXPECT_EQ(FileText(P("a.ini")), L"[main]\r\nname=中文 text\r\nsecond=2\r\n[param]\r\nn=5\r\n");
    EXPECT_TRUE(ini.WriteString(L"NAME", L"x"));  // keys compare case-insensitively
    ini.SetSection(L"MAIN");
    EXPECT_EQ(ini.ReadString(L"Name"), L"x");
    EXPECT_EQ(FileText(P("a.ini")), L"[main]\r\nname=x\r\nsecond=2\r\n[param]\r\nn=5\r\n");
    // An existing file is never replaced by SetFilePath.
    CFileIni again;
    again.SetFilePath(W("a.ini"));
    again.SetSection(L"param");
    EXPECT_EQ(again.ReadInt(L"n", 0), 5);
}

TEST_F(FileIni, TypedValuesRoundTrip) {
    CFileIni ini;
    ini.SetFilePath(W("t.ini"));
    ini.SetSection(L"s");
    ini.WriteDword(L"color", 0xFF333333);
    ini.WriteFloat(L"f", 0.2f);
    ini.WriteInt64(L"big", 104857600);
    ini.WriteInt64(L"huge", -9000000000LL);
    ini.WriteByte(L"byte", 200);
    ini.WriteBool(L"b", true);
    ini.WriteDouble(L"d", 1.5);
    ini.WriteString(L"long", std::wstring(300, L'z'));
    ini.WriteString(L"multi", L"a\r\nevil=1");
    EXPECT_EQ(ini.ReadString(L"color"), L"-13421773");
    EXPECT_EQ(ini.ReadDword(L"color", 7), 0xFF333333u);
    EXPECT_EQ(ini.ReadString(L"f"), L"0.200000");
    EXPECT_FLOAT_EQ(ini.ReadFloat(L"f", 9), 0.2f);
    EXPECT_EQ(ini.ReadString(L"big"), L"104857600");
    EXPECT_EQ(ini.ReadInt64(L"huge", 0), -9000000000LL);
    EXPECT_EQ(ini.ReadInt(L"byte", 0), 200);
    EXPECT_DOUBLE_EQ(ini.ReadDouble(L"d", 0), 1.5);
    // Long values (paths) come back whole, not cut at a buffer size.
    EXPECT_EQ(ini.ReadString(L"long"), std::wstring(300, L'z'));
    std::wstring raw;
    EXPECT_EQ(ProfileReadString(ini.GetFilePath(), L"s", L"long", raw), 259u);
    // A line break can't smuggle a second key into the file.
    EXPECT_EQ(ini.ReadString(L"multi"), L"a");
    EXPECT_EQ(ini.ReadString(L"evil", L"none"), L"none");
}

TEST_F(FileIni, LenientReadsTable) {
    WriteFile("r.ini", std::string("\xFF\xFE", 2) + WideToUtf16Le(L"[s]\r\nv1=1\r\nv2=2\r\nv0=0\r\nvm=-1\r\n"
                                                                  L"abc=abc\r\nmixed=12abc\r\nempty=\r\n"
                                                                  L" spaced = 7 \r\n"));
    CFileIni ini;
    ini.SetFilePath(W("r.ini"));
    ini.SetSection(L"s");
    const std::pair<const wchar_t*, bool> bools[] = {
        {L"v1", true}, {L"v2", true}, {L"v0", false}, {L"vm", false}, {L"abc", false}};
    for (const auto& [key, want] : bools) EXPECT_EQ(ini.ReadBool(key, !want), want) << StrW2U8(key);
    EXPECT_TRUE(ini.ReadBool(L"empty", true));
    EXPECT_TRUE(ini.ReadBool(L"missing", true));
    const std::pair<const wchar_t*, int> ints[] = {
        {L"mixed", 12}, {L"abc", 0}, {L"empty", 42}, {L"missing", 42}, {L"spaced", 7}};
    for (const auto& [key, want] : ints) EXPECT_EQ(ini.ReadInt(key, 42), want) << StrW2U8(key);
    EXPECT_EQ(ini.ReadDword(L"missing", 0xABCDu), 0xABCDu);
    EXPECT_EQ(ini.ReadString(L"missing", L"def"), L"def");
    ini.SetSection(L"nosection");
    EXPECT_EQ(ini.ReadInt(L"v1", 3), 3);
}

TEST_F(FileIni, StringLists) {
    CFileIni ini;
    ini.SetFilePath(W("l.ini"));
    ini.SetSection(L"s");
    ini.WriteStrings(L"a", {L"", L"a", L"b"});
    EXPECT_EQ(ini.ReadString(L"a"), L"a,b");
    ini.WriteStrings(L"b", {L"a", L"", L"b"}, L";");
    EXPECT_EQ(ini.ReadString(L"b"), L"a;;b");
    ini.WriteString(L"c", L"a, b ,");
    EXPECT_EQ(ini.ReadStrings(L"c", L","), (std::vector<std::wstring>{L"a", L"b", L""}));
    EXPECT_TRUE(ini.ReadStrings(L"none", L",").empty());
}

using KeyboardSettings = TempDirTest;

struct RecordingTarget : IKeyboardLookTarget {
    void SetBkgndColor(uint32_t c) override { bk = c; }
    void SetTextColor(uint32_t c) override { text = c; }
    void SetFontAttribute(const std::wstring& f) override { font = f; }
    void RequestRelayout() override { ++relayouts; }
    uint32_t bk = 0, text = 0;
    std::wstring font;
    int relayouts = 0;
};

TEST_F(KeyboardSettings, DefaultsLook) {
    CFileKeyboard kb(W("config-keyboard.ini"));
    EXPECT_FALSE(kb.enable);
    EXPECT_STREQ(kb.logFont.lfFaceName, L"微软雅黑");
    EXPECT_EQ(kb.chooseFont.rgbColors, 0xFFFFFFu);
    EXPECT_EQ(kb.logFont.lfHeight, -24);
    EXPECT_EQ(kb.logFont.lfQuality, 1);
    RecordingTarget t;
    EXPECT_EQ(kb.ApplyToWindow(&t, false), 0);
    EXPECT_EQ(t.bk, 0xCC333333u);
    EXPECT_EQ(t.text, 0xFFFFFFFFu);
    EXPECT_EQ(t.font, L"face:微软雅黑,bold:0,italic:0,strike:0,underline:0,size:18");
    EXPECT_EQ(t.relayouts, 1);
    EXPECT_EQ(kb.GetLook(true).font.substr(kb.GetLook(true).font.rfind(L',')), L",size:20");
    EXPECT_EQ(kb.ApplyToWindow(nullptr, false), -1);

    const std::pair<float, uint32_t> alphas[] = {{1.0f, 0x00333333u}, {0.0f, 0xFF333333u}};
    for (const auto& [alpha, want] : alphas) {
        kb.alphaBkgnd = alpha;
        EXPECT_EQ(kb.GetLook(false).colorBkgnd, want) << alpha;
    }
    kb.chooseFont.nFontType |= BOLD_FONTTYPE;
    kb.logFont.lfItalic = 1;
    EXPECT_EQ(kb.FormatFontDescription(), L"face:微软雅黑;style:;size:18;flags:3");
}

TEST_F(KeyboardSettings, RoundTripThroughTwoProcesses) {
    std::wstring path = W("config-keyboard.ini");
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int bad = 0;
        {
            CFileKeyboard kb(path);
            bad |= kb.colorBkgnd != 0xFF333333u;
            kb.colorBkgnd = 0xFF102030;
            kb.alphaBkgnd = 0.55f;
            kb.enable = true;
            kb.chooseFont.iPointSize = 240;
        }  // written back here
        _exit(bad);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    std::string bytes = ReadFile(P("config-keyboard.ini"));
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    std::wstring text = FileText(P("config-keyboard.ini"));
    EXPECT_NE(text.find(L"[LOGFONT]\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"lfFaceName=微软雅黑\r\n"), std::wstring::npos);
    EXPECT_NE(text.find(L"colorBkgnd=-15720400\r\n"), std::wstring::npos);

    CFileKeyboard kb(path);
    EXPECT_EQ(kb.colorBkgnd, 0xFF102030u);
    EXPECT_FLOAT_EQ(kb.alphaBkgnd, 0.55f);
    EXPECT_TRUE(kb.enable);
    EXPECT_EQ(kb.chooseFont.iPointSize, 240);
    EXPECT_STREQ(kb.logFont.lfFaceName, L"微软雅黑");
}

TEST_F(KeyboardSettings, LongFaceNameIsCutToTheField) {
    {
        CFileIni ini;
        ini.SetFilePath(W("k.ini"));
        ini.SetSection(L"LOGFONT");
        ini.WriteString(L"lfFaceName", std::wstring(40, L'F'));
    }
    CFileKeyboard kb(W("k.ini"));
    EXPECT_EQ(std::wstring(kb.logFont.lfFaceName), std::wstring(31, L'F'));
}
