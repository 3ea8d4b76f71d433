#include <gtest/gtest.h>

#include "common/CmdLineParse.h"
#include "common/StrConv.h"

TEST(CmdLine, ParseTable) {
    struct Case {
        const wchar_t* line;
        std::map<std::wstring, std::wstring> stored;
    };
    const Case cases[] = {
        {LR"(/usr/bin/ombrilo /PromoteUrl="http://a b/c" /x=1 bare)",
         {{L"/promoteurl", LR"("http://a b/c")"}, {L"/x", L"1"}}},
        {L"/a=b=c", {{L"/a=b", L"c"}}},
        {L"/x=", {{L"/x", L""}}},
        {L"/x=\"\"", {{L"/x", L"\"\""}}},
        {L"/y  =2 /y=3", {{L"/y", L"3"}}},
    };
    for (const auto& c : cases) {
        CCmdLineParse p;
        ASSERT_TRUE(p.Parse(c.line)) << StrW2U8(c.line);
        EXPECT_EQ(p.GetOptions(), c.stored) << StrW2U8(c.line);
    }
}

TEST(CmdLine, GetOptionStripsQuotesAndBlanks) {
    CCmdLineParse p;
    ASSERT_TRUE(p.Parse(LR"(prog /PromoteUrl=" http://a b/c " /x="" /n=5)"));
    std::wstring v = L"unchanged";
    EXPECT_TRUE(p.GetOption(L"/PROMOTEURL", v));
    EXPECT_EQ(v, L"http://a b/c");
    EXPECT_TRUE(p.GetOption(L"/x", v));
    EXPECT_EQ(v, L"");
    v = L"unchanged";
    EXPECT_FALSE(p.GetOption(L"/none", v));
    EXPECT_FALSE(p.GetOption(L"", v));
    EXPECT_EQ(v, L"unchanged");
}

TEST(CmdLine, FailuresLeaveErrorText) {
    CCmdLineParse p;
    EXPECT_FALSE(p.Parse(L"just words here"));
    EXPECT_EQ(std::wstring(p.GetErrText()), L"Err:无法解析命令行参数\r\njust words here");
    EXPECT_FALSE(p.Parse(L""));
    CRegEx re;
    std::vector<std::vector<std::wstring>> r;
    EXPECT_FALSE(re.Search(r, L"(unclosed", L"text"));
    EXPECT_EQ(std::wstring(re.GetErrText()).rfind(L"fetch boost::bad_expression ", 0), 0u);
}

TEST(CmdLine, BuildFromOptionsAndFromArgv) {
    CCmdLineParse p;
    p.SetOption(L"/verinfo", L"\"1.0\"");
    p.SetOption(L"/appfile", L"/opt/o m/app");
    std::wstring line;
    p.BuildCmdLine(line);
    EXPECT_EQ(line, LR"(/appfile="/opt/o m/app" /verinfo="1.0")");
    CCmdLineParse empty;
    line = L"x";
    empty.BuildCmdLine(line);
    EXPECT_EQ(line, L"");

    char a0[] = "prog", a1[] = "/promoteurl=u", a2[] = "/k=v";
    char* argv[] = {a0, a1, a2};
    CCmdLineParse fromArgs(3, argv);
    ASSERT_TRUE(fromArgs.Parse());
    std::wstring v;
    EXPECT_TRUE(fromArgs.GetOption(L"/promoteurl", v));
    EXPECT_EQ(v, L"u");
}

TEST(RegEx, NarrowSearchCollectsGroups) {
    CRegExA re;
    std::vector<std::vector<std::string>> r;
    ASSERT_TRUE(re.Search(r, R"re(filename="?([^";]+)"?(x)?)re", R"(attachment; filename="a b.mp4"; filename=c.txt)"));
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[0], (std::vector<std::string>{R"(filename="a b.mp4")", "a b.mp4", ""}));
    EXPECT_EQ(r[1][1], "c.txt");
}
