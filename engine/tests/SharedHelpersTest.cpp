// The engine and the media library in one program: their helpers are one set
// of symbols (a second definition would not link), and each keeps its own
// rule for paths, splitting and file sizes over the shared implementation.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/PathUtil.h"
#include "common/StrUtil.h"
#include "engine/EngineHelpers.h"
#include "engine/media/MCHelpers.h"

namespace fs = std::filesystem;

TEST(SharedHelpers, ExtensionRulesSideBySide) {
    struct Case {
        std::wstring path;
        std::wstring fileExt;  // engine: after the last dot of the whole path
        std::wstring pathExt;  // media: only a dot after the last '/'
        std::wstring findExt;  // common: with its dot, '\' also separates
    } cases[] = {
        {L"/v/rec.flac", L"flac", L"flac", L".flac"}, {L"/v/a.b/rec", L"b/rec", L"", L""},
        {L"/v/movie.MP4", L"MP4", L"MP4", L".MP4"},   {L"/v/name.", L"", L"", L"."},
        {L"a.b\\file", L"b\\file", L"b\\file", L""},  {L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        const std::string narrow = WideToUtf8(c.path);
        EXPECT_EQ(GetFileExt(c.path), c.fileExt) << narrow;
        EXPECT_EQ(GetFileExtUtf8(narrow), WideToUtf8(c.fileExt)) << narrow;
        EXPECT_EQ(GetPathExt(c.path), c.fileExt) << narrow;
        EXPECT_EQ(GetPathExtension(c.path), c.pathExt) << narrow;
        EXPECT_EQ(GetPathExtension(narrow), WideToUtf8(c.pathExt)) << narrow;
        EXPECT_EQ(FindPathExtension(c.path), c.findExt) << narrow;
    }
}

TEST(SharedHelpers, SplitRulesSideBySide) {
    using V = std::vector<std::wstring>;
    struct Case {
        std::wstring text;
        V splitString;  // engine: trailing separator adds nothing, "" is one item
        V splitText;    // media: trailing delimiter adds an empty part
        V atChars;      // common: like the engine's, but "" gives nothing
    } cases[] = {
        {L"a;;b;", {L"a", L"", L"b"}, {L"a", L"", L"b", L""}, {L"a", L"", L"b"}},
        {L";a", {L"", L"a"}, {L"", L"a"}, {L"", L"a"}},
        {L"plain", {L"plain"}, {L"plain"}, {L"plain"}},
        {L"", {L""}, {L""}, {}},
        {L";", {L""}, {L"", L""}, {L""}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitString(c.text, L";"), c.splitString) << WideToUtf8(c.text);
        EXPECT_EQ(SplitText(c.text, L";"), c.splitText) << WideToUtf8(c.text);
        V out;
        SplitAtChars(c.text, L";", out, false);
        EXPECT_EQ(out, c.atChars) << WideToUtf8(c.text);
    }
    EXPECT_EQ(SplitString(L"a;b", L""), V{});
    EXPECT_EQ(SplitText(L"a;b", L""), V{});
}

TEST(SharedHelpers, FileSizeRulesSideBySide) {
    fs::path dir = fs::temp_directory_path() / ("ombrilo-sizes-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "f.bin", std::ios::binary) << std::string(1234, 'x');
    std::ofstream(dir / "empty.bin", std::ios::binary);
    const std::wstring file = Utf8ToWide((dir / "f.bin").string());
    const std::wstring empty = Utf8ToWide((dir / "empty.bin").string());
    const std::wstring missing = Utf8ToWide((dir / "none.bin").string());
    const std::wstring folder = Utf8ToWide(dir.string());

    EXPECT_EQ(GetFileSizeByFind(file), 1234u);
    EXPECT_EQ(GetFileSize(file), 1234);
    EXPECT_EQ(QueryFileSize(file.c_str()), 1234);
    EXPECT_EQ(GetFileSizeByFind(empty), 0u);
    EXPECT_EQ(QueryFileSize(empty.c_str()), 0);
    // Missing: 0 for the engine's and the media's, -1 for the common one.
    EXPECT_EQ(GetFileSizeByFind(missing), 0u);
    EXPECT_EQ(GetFileSize(missing), 0);
    EXPECT_EQ(QueryFileSize(missing.c_str()), -1);
    // A folder is no file for the engine's and the media's.
    EXPECT_EQ(GetFileSizeByFind(folder), 0u);
    EXPECT_EQ(GetFileSize(folder), 0);
    fs::remove_all(dir);
}

TEST(SharedHelpers, Utf8RuleAndSerialCounterAreShared) {
    for (const char* text : {"", "abc", "caf\xC3\xA9", "\xD6\xD0\xCE\xC4", "\xC3"})
        EXPECT_EQ(IsAsciiOrNotUtf8(text), IsPlainOrBrokenUtf8(text)) << text;
    EXPECT_TRUE(IsAsciiOrNotUtf8("\xD6\xD0\xCE\xC4"));  // GBK bytes are not UTF-8
    EXPECT_FALSE(IsPlainOrBrokenUtf8("caf\xC3\xA9"));
    // One process-wide counter: both subsystems' name is one function.
    const int first = std::stoi(NextSerialText());
    EXPECT_EQ(NextSerialText(), std::to_wstring(first + 1));
}
