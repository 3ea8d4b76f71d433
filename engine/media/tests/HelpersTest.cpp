#include "engine/media/MCHelpers.h"
#include "engine/media/tests/MediaTestUtil.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/error.h>
}

namespace {

const std::string kGbkChinese("\xD6\xD0\xCE\xC4", 4);  // 中文 in GBK

TEST(MediaHelpers, PlainOrBrokenUtf8) {
    struct Case {
        std::string text;
        bool expected;
    } cases[] = {
        {"", true},
        {"abc", true},
        {"中文", false},
        {kGbkChinese, true},   // 0xD0 is no continuation byte
        {"ab\xE4\xB8", true},  // ends inside a sequence
        {"\x80"
         "abc",
         true},  // continuation byte first
        {"caf\xC3\xA9", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsPlainOrBrokenUtf8(c.text), c.expected) << c.text;
}

TEST(MediaHelpers, Conversions) {
    EXPECT_EQ(Utf8ToWide("中文 ü"), L"中文 ü");
    EXPECT_EQ(WideToUtf8(L"中文 ü"), "中文 ü");
    EXPECT_EQ(Utf8ToWide(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(WideToUtf8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(Utf8ToWide("a\xFF"
                         "b"),
              L"a\uFFFDb");
    EXPECT_EQ(Utf8ToWide("\xE4\xB8"), L"\uFFFD");
    EXPECT_EQ(WideToUtf8(L"\U0001F600"), "\xF0\x9F\x98\x80");
    // The legacy encoding is GBK.
    EXPECT_EQ(OemToWide(kGbkChinese), L"中文");
    EXPECT_EQ(WideToOem(L"中文"), kGbkChinese);
    EXPECT_EQ(OemToUtf8(kGbkChinese), "中文");
    EXPECT_EQ(Utf8ToOem("中文"), kGbkChinese);
    // A byte GBK cannot read is replaced and the rest still decodes.
    EXPECT_EQ(OemToWide("\xFF" + kGbkChinese), L"\uFFFD中文");
    EXPECT_EQ(WideToOem(L"a\U0001F600b"), "a?b");
}

TEST(MediaHelpers, PathPieces) {
    EXPECT_EQ(GetPathExtension(std::wstring(L"/a.b/file")), L"");
    EXPECT_EQ(GetPathExtension(std::wstring(L"/dir/movie.MP4")), L"MP4");
    EXPECT_EQ(GetPathExtension(std::string("clip.tar.gz")), "gz");
    EXPECT_EQ(GetPathExtension(std::string("noext")), "");
    EXPECT_EQ(GetPathDirectory(std::wstring(L"/dir/sub/movie.mp4")), L"/dir/sub");
    EXPECT_EQ(GetPathDirectory(std::string("movie.mp4")), "movie.mp4");
    EXPECT_EQ(GetPathTitle(std::wstring(L"/dir/movie.mp4")), L"/movie");
    EXPECT_EQ(GetPathTitle(std::string("/a.b/file")), "/file");
}

TEST(MediaHelpers, ExtensionToFormatName) {
    const std::pair<const char*, const char*> cases[] = {{"M2TS", "mpegts"}, {"mts", "mpegts"}, {"ts", "mpegts"},
                                                         {"MKV", "mkv"},     {"mpeg", "mpg"},   {"WMA", "wmv"},
                                                         {"asf", "wmv"},     {"", ""}};
    for (const auto& [ext, name] : cases) EXPECT_EQ(ExtensionToFormatName(ext), name) << ext;
}

TEST(MediaHelpers, ParseClockText) {
    const std::pair<const wchar_t*, double> cases[] = {
        {L"01:02:03.5", 3723.5},          {L"00:01:23.456", 83.456}, {L"", 0},
        {L"Unable to load MediaInfo", 0}, {L"12.5", 12.5},           {L"00:00:05.500", 5.5}};
    for (const auto& [text, seconds] : cases) EXPECT_DOUBLE_EQ(ParseClockText(text), seconds) << text;
}

TEST(MediaHelpers, SplitText) {
    using V = std::vector<std::wstring>;
    EXPECT_EQ(SplitText(L"mov,mp4,m4a", L","), (V{L"mov", L"mp4", L"m4a"}));
    EXPECT_EQ(SplitText(L"a,,b,", L","), (V{L"a", L"", L"b", L""}));
    EXPECT_EQ(SplitText(L"aac", L","), (V{L"aac"}));
    EXPECT_EQ(SplitText(L"a,b", L""), V{});
}

TEST(MediaHelpers, ErrorInfoTexts) {
    MCErrorInfo e;
    e.Set(AVERROR_EOF, "MCDeMuxerBase::GetStreamPacket");
    EXPECT_EQ(e.code, AVERROR_EOF);
    EXPECT_EQ(e.text, "文件读取已结束");
    EXPECT_EQ(e.where, "MCDeMuxerBase::GetStreamPacket");
    e.Set(AVERROR(EINVAL), "MCDeMuxerBase::InitDeMuxer");
    EXPECT_EQ(e.text, "无效参数");
    e.Set(AVERROR_HTTP_NOT_FOUND, "x");
    EXPECT_EQ(e.text, "Server returned 404 Not Found");
    e.Set(AVERROR(EXDEV), "x");
    EXPECT_EQ(e.text, "Cross-device link");
    // The combined code answers with the input-changed row.
    EXPECT_EQ(MediaErrorTableText(AVERROR_INPUT_CHANGED | AVERROR_OUTPUT_CHANGED),
              MediaErrorTableText(AVERROR_INPUT_CHANGED));
    // A code no row knows keeps FFmpeg's own message.
    const int unknown = FFERRTAG('Z', 'Z', 'Z', 'Z');
    e.Set(unknown, "y");
    char ffmpegText[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(unknown, ffmpegText, sizeof(ffmpegText));
    EXPECT_EQ(e.text, ffmpegText);
    EXPECT_FALSE(e.text.empty());
    // Only the code: texts stay.
    e.SetCode(AVERROR(EAGAIN));
    EXPECT_EQ(e.code, AVERROR(EAGAIN));
    EXPECT_EQ(e.where, "y");
}

TEST(MediaHelpers, FileSizeAndSmallHelpers) {
    auto dir = mediatest::MakeTempDir("helpers");
    mediatest::WriteBytes(dir / "f.bin", std::string(1234, 'x'));
    EXPECT_EQ(GetFileSize(Utf8ToWide((dir / "f.bin").string())), 1234);
    EXPECT_EQ(GetFileSize(Utf8ToWide((dir / "none.bin").string())), 0);
    std::filesystem::remove_all(dir);

    const unsigned char bytes[] = {0x01, 0x02, 0x03, 0x04};
    EXPECT_EQ(ReadUInt32(bytes, -1), 0x04030201u);
    EXPECT_EQ(ReadUInt32(bytes, 1), 0x01020304u);
    EXPECT_EQ(ReadUInt32(nullptr, 1), 0u);
    const int first = std::stoi(NextSerialText());
    EXPECT_EQ(NextSerialText(), std::to_wstring(first + 1));
    char* c = ByteToCString(0x141);
    EXPECT_STREQ(c, "A");
    delete[] c;
    EXPECT_EQ(IntToWide(-42), L"-42");
}

}  // namespace
