#include <gtest/gtest.h>

#include <sys/stat.h>

#include "common/FileInfo.h"
#include "common/StrUtil.h"
#include "TestDir.h"

TEST(StrUtil, TrimAndSplit) {
    EXPECT_EQ(TrimWhitespace(L""), L"");
    EXPECT_EQ(TrimWhitespace(L"   "), L"");
    EXPECT_EQ(TrimWhitespace(L"\t x \t"), L" x ");  // one pass per character set
    EXPECT_EQ(TrimWhitespace(L"\r\n v \n"), L" v ");
    EXPECT_EQ(TrimChars(L"xxaxx", L"x"), L"a");
    EXPECT_EQ(TrimChars(L"xx", L""), L"xx");
    EXPECT_EQ(TrimWhitespace(std::string(" \xC3\xA9 ")), "\xC3\xA9");

    const std::tuple<const wchar_t*, const wchar_t*, bool, std::vector<std::wstring>> cases[] = {
        {L"x/y/", L"/", false, {L"x", L"y"}},   {L"a,,b", L",", false, {L"a", L"", L"b"}}, {L"", L",", false, {}},
        {L" a , b ", L",", true, {L"a", L"b"}}, {L"/lead", L"/", false, {L"", L"lead"}},
    };
    for (const auto& [text, delim, trim, want] : cases) {
        std::vector<std::wstring> parts;
        SplitAtChars(text, delim, parts, trim);
        EXPECT_EQ(parts, want) << StrW2U8(text);
    }
    std::vector<std::wstring> parts;
    SplitByLength(L"abcdefg", 3, parts);
    EXPECT_EQ(parts, (std::vector<std::wstring>{L"abc", L"def", L"g"}));
}

TEST(StrUtil, Replace) {
    std::wstring t = L"aaa";
    EXPECT_EQ(ReplaceAll(t, L"a", L"aa"), L"aaaaaa");
    t = L"abab";
    EXPECT_EQ(ReplaceAll(t, L"", L"x"), L"abab");
    t = L"aXbXc";
    EXPECT_EQ(ReplaceAllFromStart(t, L"X", L"-"), L"a-b-c");
    t = L"xx";
    EXPECT_EQ(ReplaceAllFromStart(t, L"x", L"xy"), L"xx");  // would never end
    EXPECT_EQ(ReplaceFirst(L"a.b.c", L".", L"/"), L"a/b.c");
    EXPECT_EQ(ReplaceFirst(L"abc", L"", L"x"), L"abc");
    EXPECT_TRUE(ContainsWhitespace(L"a\tb"));
    EXPECT_FALSE(ContainsWhitespace(L""));
}

TEST(StrUtil, RandomStringHasLengthAndAlphabet) {
    EXPECT_EQ(RandomString(0), L"");
    std::wstring s = RandomString(64);
    ASSERT_EQ(s.size(), 64u);
    for (wchar_t c : s) EXPECT_TRUE(iswalnum(c) && c < 128) << int(c);
    EXPECT_NE(RandomString(32), RandomString(32));
    for (int i = 0; i < 100; ++i) EXPECT_LT(RandomNumber(7), 7u);
}

TEST(StrUtil, PathLeafAndParent) {
    const std::tuple<const wchar_t*, bool, const wchar_t*, const wchar_t*> cases[] = {
        {L"/a/b/", true, L"b", L"/a/"},
        {L"/a/b", true, L"b", L"/a/"},
        {L"b", false, L"", L""},
        {L"/", false, L"", L""},
    };
    for (const auto& [path, ok, leaf, parent] : cases) {
        std::wstring l = L"junk", p;
        EXPECT_EQ(GetPathLeaf(path, l), ok) << StrW2U8(path);
        EXPECT_EQ(l, leaf);
        if (ok) {
            EXPECT_TRUE(GetPathParent(path, p));
            EXPECT_EQ(p, parent);
        }
    }
}

using StrUtilFiles = TempDirTest;

TEST_F(StrUtilFiles, CreateAndEnsureDirectories) {
    EXPECT_EQ(CreateDirRecursive(W("x/y/z/").c_str()), 0);
    EXPECT_TRUE(std::filesystem::is_directory(P("x/y/z")));
    EXPECT_EQ(CreateDirRecursive(W("x/y").c_str()), 0);
    EXPECT_EQ(CreateDirRecursive(nullptr), 22);
    WriteFile("file", "1");
    EXPECT_EQ(CreateDirRecursive(W("file/sub").c_str()), -1);
    EXPECT_EQ(EnsureDirectory(W("file")), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(P("file")));
    EXPECT_EQ(EnsureDirectory(W("e/f")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(P("e/f")));
    EXPECT_EQ(EnsureDirectory(W("file/no")), -1);
    EXPECT_EQ(EnsureParentDirectory(W("p/q/clip.mp4")), 0);
    EXPECT_TRUE(std::filesystem::is_directory(P("p/q")));
    EXPECT_FALSE(std::filesystem::exists(P("p/q/clip.mp4")));
}

TEST_F(StrUtilFiles, ClearDirectoryByFolderAndPattern) {
    WriteFile("d/a.tmp", "1");
    WriteFile("d/b.mp4", "2");
    WriteFile("d/sub/c.tmp", "3");
    ClearDirectory(W("d/*.tmp"), false);
    EXPECT_FALSE(std::filesystem::exists(P("d/a.tmp")));
    EXPECT_TRUE(std::filesystem::exists(P("d/b.mp4")));
    EXPECT_TRUE(std::filesystem::exists(P("d/sub/c.tmp")));

    EXPECT_TRUE(ClearDirectory(W("d"), false));
    EXPECT_FALSE(std::filesystem::exists(P("d/b.mp4")));
    EXPECT_FALSE(std::filesystem::exists(P("d/sub/c.tmp")));
    EXPECT_TRUE(std::filesystem::is_directory(P("d/sub")));  // emptied, kept
    EXPECT_TRUE(RemoveDirectoryTree(W("d"), true));
    EXPECT_FALSE(std::filesystem::exists(P("d")));
}

TEST_F(StrUtilFiles, WritableProbeLeavesNothingBehind) {
    EXPECT_TRUE(IsDirectoryWritable(wdir));
    EXPECT_TRUE(std::filesystem::is_empty(dir));
    EXPECT_FALSE(IsDirectoryWritable(W("missing")));
    EXPECT_FALSE(IsDirectoryWritable(L""));
    if (geteuid() != 0) {
        std::filesystem::create_directories(P("ro"));
        chmod(P("ro").c_str(), 0555);
        EXPECT_FALSE(IsDirectoryWritable(W("ro")));
    }
}

TEST_F(StrUtilFiles, FileInfoFacts) {
    WriteFile("v/rec.1.mp4", std::string(1536, 'x'));
    CFileInfo fi(W("v/rec.1.mp4"));
    EXPECT_EQ(fi.GetSize(), 1536u);
    EXPECT_EQ(fi.FormatSize(), L"1.5KB");
    EXPECT_EQ(fi.GetTitle(), L"rec.1");
    EXPECT_EQ(fi.GetExtension(), L"mp4");
    EXPECT_EQ(fi.GetDirectory(), W("v"));
    SYSTEMTIME w = fi.GetTime(2), now;
    GetLocalTime(&now);
    EXPECT_EQ(w.wYear, now.wYear);
    EXPECT_EQ(fi.GetTime(3).wYear, 0);
    EXPECT_EQ(fi.FormatTime(2, L"-", true, false, false, false, false, false), std::to_wstring(now.wYear));
    EXPECT_EQ(fi.FormatTime(2, L"::", true, true, false, false, false, false).size(), 8u);

    CFileInfo missing(W("none.mp4"));
    EXPECT_EQ(missing.GetSize(), 0u);
    EXPECT_EQ(missing.GetTime(0).wYear, 0);
    EXPECT_EQ(missing.GetTime(2).wDay, 0);
    CFileInfo bare(L"rec.mp4");
    EXPECT_EQ(bare.GetTitle(), L"rec");
    WriteFile("big", std::string(1234567, 'x'));
    EXPECT_EQ(CFileInfo(W("big")).FormatSize(), L"1.17737MB");
}

TEST(StrUtilSystem, SemaphoreAndSmallCalls) {
    sem_t s;
    sem_init(&s, 0, 1);
    long prev = -1;
    EXPECT_TRUE(ReleaseSemaphoreRetry(&s, 2, &prev));
    EXPECT_EQ(prev, 1);
    int v = 0;
    sem_getvalue(&s, &v);
    EXPECT_EQ(v, 3);
    sem_destroy(&s);
    EXPECT_FALSE(ReleaseSemaphoreRetry(nullptr, 1, nullptr));
    EXPECT_EQ(IsWow64(), 0);
}
