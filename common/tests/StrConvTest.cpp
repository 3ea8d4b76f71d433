#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>

#include "common/StrConv.h"
#include "common/UniteBase.h"
#include "common/WStrBuffer.h"

TEST(StrConv, Utf8RoundTripsAndStopsAtZero) {
    const std::wstring samples[] = {L"", L"abc", L"中文 é", L"\U0001F600 emoji"};
    for (const auto& w : samples) {
        std::string u8;
        ASSERT_TRUE(Unicode2Utf8(w, u8));
        std::wstring back;
        ASSERT_TRUE(Utf82Unicode(u8, back));
        EXPECT_EQ(back, w);
    }
    EXPECT_EQ(StrW2U8(L"中"), "\xE4\xB8\xAD");
    EXPECT_EQ(StrW2U8(std::wstring(L"ab\0cd", 5)), "ab");
    EXPECT_EQ(StrU82W(std::string("ab\0cd", 5)), L"ab");
    // Broken UTF-8 is replaced, not dropped or passed through.
    EXPECT_EQ(StrU82W("a\xC3"), L"a\xFFFD");
    EXPECT_EQ(StrU82W("\x80z"), L"\xFFFDz");
    EXPECT_EQ(StrU82W("\xED\xA0\x80"), L"\xFFFD");  // encoded surrogate
}

TEST(StrConv, ReportingFormKeepsOutputAndChainsThroughAnsi) {
    std::string out = "old";
    std::wstring err;
    ASSERT_TRUE(Acsi2Utf8("x\xC3\xA9", out, &err));
    EXPECT_EQ(out, "x\xC3\xA9");
    EXPECT_TRUE(err.empty());
    // ANSI and OEM are the same code page here: a round trip gives the bytes back.
    EXPECT_EQ(StrW2A(StrA2W("\xE4\xB8\xAD\xE6\x96\x87")), "\xE4\xB8\xAD\xE6\x96\x87");
    EXPECT_EQ(SStrToOemCp(L"é"), "\xC3\xA9");
    std::wstring w;
    WStrFromUtf8(w, "\xC3\xA9");
    EXPECT_EQ(w, L"é");
}

TEST(StrConv, GbkDecodesThroughIconv) {
    std::wstring out;
    ASSERT_TRUE(DecodeCodePage("\xD6\xD0\xCE\xC4", CP_GBK, out));
    EXPECT_EQ(out, L"中文");
    std::string back;
    ASSERT_TRUE(EncodeCodePage(L"中文", CP_GBK, back));
    EXPECT_EQ(back, "\xD6\xD0\xCE\xC4");
    // A truncated double-byte character is an error, and the prefix is kept.
    std::wstring part;
    EXPECT_FALSE(DecodeCodePageAll(std::string("\xD6\xD0\xCE", 3), CP_GBK, part));
    EXPECT_EQ(part, L"中");
    EXPECT_FALSE(DecodeCodePage("x", 12345, out));
}

TEST(StrConv, Utf16LeKeepsSurrogatePairs) {
    std::wstring text = L"A中\U0001F600";
    std::string bytes = WideToUtf16Le(text);
    EXPECT_EQ(bytes, std::string("A\0\x2D\x4E\x3D\xD8\x00\xDE", 8));
    EXPECT_EQ(Utf16LeToWide(bytes.data(), bytes.size()), text);
}

TEST(StrConv, ExceptionTexts) {
    std::wstring out;
    ExceptionText(out, std::runtime_error("bad \xC3\xA9"));
    EXPECT_EQ(out, L"bad é");
    ExceptionTextUtf8(out, std::runtime_error("\xE4\xB8\xAD"));
    EXPECT_EQ(out, L"中");
}

TEST(FormatString, FormatsAndGrowsPastAnyFixedBuffer) {
    EXPECT_EQ(FormatString(L"%d%%", 5), L"5%");
    EXPECT_EQ(FormatString(L"100%%"), L"100%%");
    EXPECT_EQ(FormatString(L"%ls-%s-%.2f", std::wstring(L"中"), "n", 1.5), L"中-n-1.50");
    std::wstring big(5000, L'x');
    EXPECT_EQ(FormatString(L"<%ls>", big), L"<" + big + L">");
    // Narrow text that isn't valid in the locale can't be formatted: empty, at once.
    setlocale(LC_CTYPE, "C.UTF-8");
    EXPECT_EQ(FormatString(L"%s", "\xFF"), L"");
}

TEST(WStrBuffer, GrowsForLongTextsAndShrinksLengthWithoutLosingIt) {
    CWStrBuffer b;
    EXPECT_EQ(b.GetLength(), 260);
    EXPECT_EQ(b.GetMaxTextLength(), 259);
    b.Format(L"%ls", std::wstring(300, L'a'));
    EXPECT_EQ(b.GetLength(), 301);
    EXPECT_EQ(std::wstring(b.GetBuffer()), std::wstring(300, L'a'));
    wchar_t* before = b.GetBuffer();
    b.Format(L"%ls", std::wstring(10, L'b'));
    EXPECT_EQ(b.GetLength(), 11);
    EXPECT_EQ(b.GetBuffer(), before);  // no new allocation
    EXPECT_EQ(std::wstring(b.GetBuffer()), std::wstring(10, L'b'));
    EXPECT_EQ(b.GetByteSize(), 22);
}

TEST(UniteBase, KeepsWholeErrorTextUntilCleared) {
    CUniteBase u;
    std::wstring detail(400, L'd');
    u.FormatError(L"Err:参数有异常\r\n%ls", detail);
    EXPECT_EQ(std::wstring(u.GetLastErr()), L"Err:参数有异常\r\n" + detail);
    EXPECT_STREQ(u.GetExtText(), L"");
    u.ClearLastErr();
    EXPECT_STREQ(u.GetErrText(), L"");
}

struct UrlEncodeCase {
    const char* in;
    int mode;
    const char* out;
};

TEST(Url, EncodeTable) {
    const UrlEncodeCase cases[] = {
        {"a b+c", 0, "a%20b%2Bc"},
        {"a b+c", 1, "a%20b%2Bc"},
        {"/a:b?c&d=e", 0, "%2Fa%3Ab%3Fc%26d%3De"},
        {"/a:b?c&d=e", 1, "/a:b?c&d=e"},
        {"%41%zz", 1, "%41%25zz"},
        {"%41%zz", 0, "%2541%25zz"},
        {"\xC3\xA9", 0, "%C3%A9"},
        {"\xC3\xA9", 1, "%C3%A9"},
        {"x.y_z-*~", 0, "x.y_z-*%7E"},
        {"%4", 1, "%254"},
        {"", 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(UrlEncode(c.in, c.mode), c.out) << c.in << " mode " << c.mode;
}

TEST(Url, DecodeTable) {
    const std::pair<const char*, std::string> cases[] = {
        {"a+b%20c%41%2B", "a b c%41 "},
        {"x%4", "x%4"},
        {"%22%23%3C%e9", std::string("\"#<\xE9")},
        {"%2f%3A%40", "%2f%3A%40"},
        {"%00z", std::string("\0z", 2)},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(UrlDecode(in), out) << in;
}

TEST(Url, Utf8TestReencodeAndQuery) {
    const std::pair<const char*, bool> utf8[] = {{"abc", false},  {"\xC3\xA9", true},      {"\xC3", false},
                                                 {"\x80", false}, {"a\xE4\xB8\xAD", true}, {"", false}};
    for (const auto& [in, ok] : utf8) EXPECT_EQ(IsValidUtf8(in), ok) << in;

    EXPECT_EQ(UrlReencode("/dl/a b+c%2fd", 1), "/dl/a%20b%20c%2fd");
    EXPECT_EQ(UrlReencode("/dl/%E4%B8%AD.mp4", 1), "/dl/%E4%B8%AD.mp4");

    std::map<std::string, std::string> q{{"b", "2"}, {"a", "1"}};
    EXPECT_EQ(BuildQueryString(q, false), "a=1&b=2");
    EXPECT_EQ(BuildQueryString({{"k", "x y"}}, true), "k=x%20y");
    EXPECT_EQ(BuildQueryString({}, true), "");
    EXPECT_EQ(BuildUrlWithQuery("http://h/p", {}, false), "http://h/p?");
}

TEST(MessageBox, FormatsTextIntoInstalledHandler) {
    static std::wstring got;
    static unsigned gotType = 0;
    SetMessageBoxHandler([](void*, const std::wstring& text, const std::wstring& caption, unsigned type) {
        got = caption + L"|" + text;
        gotType = type;
    });
    MessageBoxFormat(nullptr, L"ErrorCode:%u", L"Cap", 0x10, 7u);
    SetMessageBoxHandler(nullptr);
    EXPECT_EQ(got, L"Cap|ErrorCode:7");
    EXPECT_EQ(gotType, 0x10u | MB_SYSTEMMODAL);
}

#include "common/StateUtil.h"

TEST(StateUtil, SetAddRemoveHas) {
    CStateUtil s;
    EXPECT_TRUE(s.Has(0));
    s.Add(2);
    EXPECT_TRUE(s.Has(2));
    EXPECT_FALSE(s.Has(2 | 4));
    s.Remove(8);
    EXPECT_EQ(s.GetState(), 2u);
    s.Add(4 | 1);
    s.Remove(1);
    EXPECT_TRUE(s.Has(2 | 4));
    CStateUtil copy(s);
    s.Set(8);
    EXPECT_EQ(copy.GetState(), 6u);
    EXPECT_TRUE(s.Has(8));
    EXPECT_FALSE(s.Has(2));
    EXPECT_TRUE(s.Has(0));
}
