#include <gtest/gtest.h>

#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "TestDir.h"
#include "common/PathUtil.h"

TEST(PathUtil, SeparatorsAndFolderForm) {
    std::wstring t = L"/a\\b/c";
    NormalizeDirPath(t);
    EXPECT_EQ(t, L"/a/b/c/");
    t.clear();
    NormalizeDirPath(t);
    EXPECT_EQ(t, L"");
    EXPECT_TRUE(IsSamePath(L"/tmp/Videos/", L"/tmp/Videos"));
    EXPECT_FALSE(IsSamePath(L"/tmp/videos", L"/tmp/Videos"));  // case-sensitive file names
    EXPECT_FALSE(IsSamePath(L"", L""));
    EXPECT_TRUE(IsSamePath(L"/", L"/"));
}

TEST(PathUtil, NameCuttingTable) {
    struct Case {
        const wchar_t* path;
        const wchar_t* dir;
        const wchar_t* ext;
        const wchar_t* nameNoExt;
        const wchar_t* nameWithExt;
    };
    const Case cases[] = {
        {L"/v/clip.mp4", L"/v/", L"mp4", L"clip", L"clip.mp4"},
        {L"/v/clip", L"/v/", L"", L"", L"clip"},
        {L"clip.mp4", L"clip.mp4", L"mp4", L"", L""},
        {L"/v.1/clip", L"/v.1/", L"1/clip", L"", L"clip"},
        {L"", L"", L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetPathDir(c.path), c.dir) << StrW2U8(c.path);
        EXPECT_EQ(GetPathExt(c.path), c.ext) << StrW2U8(c.path);
        EXPECT_EQ(GetPathFileName(c.path, false), c.nameNoExt) << StrW2U8(c.path);
        EXPECT_EQ(GetPathFileName(c.path, true), c.nameWithExt) << StrW2U8(c.path);
    }
    EXPECT_EQ(GetFileNameOfPath(L"/v/clip.1.mp4", true), L"clip.1");
    EXPECT_EQ(GetFileNameOfPath(L"/v/clip.1.mp4", false), L"clip.1.mp4");
    EXPECT_EQ(GetDirOfPath(L"/"), L"/");
    EXPECT_EQ(GetDirOfPath(L"/nonexistent-v/clip.mp4"), L"/nonexistent-v/");
    EXPECT_EQ(GetDirOfPath(L"/clip.mp4"), L"/");
}

TEST(PathUtil, SplitAndAppendName) {
    std::wstring drive, dir, name, ext, last, driveDir;
    ASSERT_TRUE(SplitPath(L"/home/ann/clip.mp4", drive, dir, name, ext, last, driveDir));
    EXPECT_EQ(drive, L"/");
    EXPECT_EQ(dir, L"home/ann/");
    EXPECT_EQ(name, L"clip");
    EXPECT_EQ(ext, L".mp4");
    EXPECT_EQ(last, L"ann");
    EXPECT_EQ(driveDir, L"/home/ann/");
    ASSERT_TRUE(SplitPath(L"/tmp", drive, dir, name, ext, last, driveDir));  // an existing folder
    EXPECT_EQ(driveDir, L"/tmp/");
    EXPECT_EQ(name, L"");
    EXPECT_EQ(ReplaceExtension(L"/v/a.b.mp4", L".mkv"), L"/v/a.b.mkv");

    const std::pair<int, const wchar_t*> modes[] = {
        {0, L"/v/_xclip.mp4"}, {1, L"/v/clip_x.mp4"}, {2, L"/v/_xclip_x.mp4"}};
    for (const auto& [mode, want] : modes) {
        std::wstring out;
        EXPECT_TRUE(PathAppendName(L"/v/clip.mp4", L"_x", mode, out));
        EXPECT_EQ(out, want);
    }
    std::wstring out;
    EXPECT_FALSE(PathAppendName(L"/v/clip.mp4", L"_x", 3, out));
    EXPECT_EQ(out, L"PathAppendName->未知路径操作类型:3");
}

using PathFiles = TempDirTest;

TEST_F(PathFiles, TestsAndSizes) {
    WriteFile("f.txt", "12345");
    EXPECT_TRUE(FileExists(W("f.txt")));
    EXPECT_TRUE(IsPlainFile(W("f.txt")));
    EXPECT_FALSE(IsPlainFile(wdir));
    EXPECT_FALSE(IsPlainFile(W("none")));
    EXPECT_TRUE(IsDirectoryPath(wdir));
    EXPECT_EQ(QueryFileSize(W("f.txt").c_str()), 5);
    EXPECT_EQ(QueryFileSize(W("none").c_str()), -1);
    EXPECT_EQ(QueryFileSize(nullptr), -1);
    EXPECT_FALSE(IsReadOnlyFile(W("f.txt")));
    chmod(P("f.txt").c_str(), 0444);
    EXPECT_TRUE(IsReadOnlyFile(W("f.txt")));
    EXPECT_EQ(FindPathExtension(W("f.txt")), L".txt");
    EXPECT_EQ(FindPathExtension(wdir), L"");

    EXPECT_TRUE(CanLockForRead(W("f.txt")));
    int fd = open(P("f.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);
    EXPECT_FALSE(CanLockForRead(W("f.txt")));
    close(fd);
}

TEST_F(PathFiles, MakeDirTreeAndShellOperations) {
    EXPECT_TRUE(MakeDirTree(W("a/b/c")));
    EXPECT_TRUE(std::filesystem::is_directory(P("a/b/c")));
    WriteFile("blocker", "x");
    EXPECT_TRUE(MakeDirTree(W("blocker/sub")));  // failures are ignored

    WriteFile("a/b/c/f.txt", "data");
    EXPECT_TRUE(ShellCopyFiles(W("a"), W("copy"), false));
    EXPECT_EQ(ReadFile(P("copy/b/c/f.txt")), "data");
    WriteFile("one.txt", "1");
    WriteFile("dest/one.txt", "old");
    EXPECT_TRUE(ShellCopyFiles(W("one.txt"), W("dest"), true));
    EXPECT_EQ(ReadFile(P("dest/one.txt")), "old");
    EXPECT_EQ(ReadFile(P("dest/one (2).txt")), "1");
    EXPECT_TRUE(ShellMoveFiles(W("one.txt"), W("dest/moved.txt"), false));
    EXPECT_FALSE(std::filesystem::exists(P("one.txt")));
    EXPECT_EQ(ReadFile(P("dest/moved.txt")), "1");

    EXPECT_TRUE(ShellDeleteFiles(W("a")));
    EXPECT_FALSE(std::filesystem::exists(P("a")));
    EXPECT_FALSE(ShellDeleteFiles(W("a")));

    WriteFile("m/src", "S");
    WriteFile("m/dst", "D");
    EXPECT_TRUE(MoveFileByCopy(W("m/src"), W("m/dst")));
    EXPECT_EQ(ReadFile(P("m/dst")), "S");
    EXPECT_FALSE(std::filesystem::exists(P("m/src")));
    // A failed copy keeps both files; a file moved onto itself survives.
    WriteFile("m/src", "S2");
    EXPECT_FALSE(MoveFileByCopy(W("m/src"), W("m/no-such-dir/dst")));
    EXPECT_EQ(ReadFile(P("m/src")), "S2");
    EXPECT_FALSE(MoveFileByCopy(W("m/missing"), W("m/dst")));
    EXPECT_EQ(ReadFile(P("m/dst")), "S");
    EXPECT_TRUE(MoveFileByCopy(W("m/src"), W("m/../m/src")));
    EXPECT_EQ(ReadFile(P("m/src")), "S2");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("m")), {}), 2);  // no leftovers

    WriteFile("k/x", "1");
    WriteFile("k/sub/y", "2");
    EXPECT_TRUE(DeleteFilesInFolder(W("k/")));
    EXPECT_FALSE(std::filesystem::exists(P("k/x")));
    EXPECT_TRUE(std::filesystem::exists(P("k/sub/y")));
}

TEST_F(PathFiles, WriteBytesToFile) {
    std::string data("a\0b", 3);
    EXPECT_TRUE(WriteBytesToFile(W("w.bin"), data.data(), data.size()));
    EXPECT_EQ(ReadFile(P("w.bin")), data);
    EXPECT_FALSE(WriteBytesToFile(W("w.bin"), data.data(), 0));
    EXPECT_FALSE(WriteBytesToFile(L"", data.data(), 3));
    EXPECT_FALSE(WriteBytesToFile(W("no/dir/w.bin"), data.data(), 3));
}

TEST_F(PathFiles, WriteFileAtomicReplacesWholeAndLeavesNothingOnFailure) {
    const std::string path = P("r/state.xml").string();
    namespace fs = std::filesystem;
    WriteFile("r/state.xml", "old content");
    // A new file gets the mode asked for; an existing one keeps its own.
    ASSERT_TRUE(WriteFileAtomic(P("r/new.xml").string(), "x", 0600));
    EXPECT_EQ(fs::status(P("r/new.xml")).permissions() & fs::perms::all, fs::perms(0600));
    fs::remove(P("r/new.xml"));
    fs::permissions(path, fs::perms(0640));
    ASSERT_TRUE(WriteFileAtomic(path, "new", 0600));
    EXPECT_EQ(ReadFile(P("r/state.xml")), "new");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms(0640));
    // Concurrent writers: each result is one whole text.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&, i] { WriteFileAtomic(path, std::string(1000 + i, static_cast<char>('a' + i))); });
    for (auto& t : threads) t.join();
    std::string got = ReadFile(P("r/state.xml"));
    ASSERT_GE(got.size(), 1000u);
    EXPECT_EQ(got, std::string(got.size(), got[0]));
    EXPECT_EQ(got.size(), 1000u + static_cast<size_t>(got[0] - 'a'));

    errno = 0;
    EXPECT_FALSE(WriteFileAtomic(P("r/missing/x").string(), "x"));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(P("r")), {}), 1);  // no temporaries left
}

TEST_F(PathFiles, UniqueNamesAreReservedAndNeverShared) {
    WriteFile("a.mp4", "x");
    EXPECT_EQ(MakeUniqueFileName(W("a.mp4"), false), W("a(0).mp4"));
    EXPECT_TRUE(std::filesystem::exists(P("a(0).mp4")));
    EXPECT_EQ(MakeUniqueFileName(W("a.mp4"), false), W("a(1).mp4"));
    EXPECT_EQ(MakeUniqueFileName(W("a.mp4"), true), W("a_convert.mp4"));
    EXPECT_EQ(MakeUniqueFileName(W("a.mp4"), true), W("a_convert(0).mp4"));
    EXPECT_EQ(MakeUniqueFileName(W("new.mp4"), false), W("new.mp4"));
    EXPECT_TRUE(std::filesystem::exists(P("new.mp4")));
    WriteFile("noext", "x");
    EXPECT_EQ(MakeUniqueFileName(W("noext"), false), W("noext(0)"));
    EXPECT_EQ(MakeUniqueAudioName(W("a.mp4"), true), W("a_sdAudio.mp4"));
    EXPECT_FALSE(std::filesystem::exists(P("a_sdAudio.mp4")));

    std::vector<std::wstring> got(8);
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) threads.emplace_back([&, i] { got[i] = MakeUniqueFileName(W("t.mp4"), false); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(std::set<std::wstring>(got.begin(), got.end()).size(), 8u);
}

TEST_F(PathFiles, WholeFileReaders) {
    std::string utf16(
        "\xFF\xFE"
        "A\0\x2D\x4E",
        6);
    WriteFile("w.txt", utf16);
    std::wstring out;
    ASSERT_TRUE(ReadFileWide(W("w.txt"), out));
    EXPECT_EQ(out,
              L"\xFEFF"
              L"A中");
    std::string longer;
    for (int i = 0; i < 600; ++i) longer += std::string("x\0", 2);
    WriteFile("long.txt", longer);
    ASSERT_TRUE(ReadFileWide(W("long.txt"), out));
    EXPECT_EQ(out, std::wstring(600, L'x'));
    EXPECT_FALSE(ReadFileWide(W("none"), out));

    WriteFile("gbk.txt", "\xD6\xD0\xCE\xC4\r\nok");
    std::string before = setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(ReadTextFileChs(W("gbk.txt"), out));
    EXPECT_EQ(out, L"中文\r\nok");
    EXPECT_EQ(before, setlocale(LC_ALL, nullptr));  // the process locale is untouched
    EXPECT_FALSE(ReadTextFileChs(L"", out));
    EXPECT_FALSE(ReadTextFileChs(W("none"), out));

    char buf[64] = {};
    ASSERT_TRUE(ReadTextFileChsToBuffer(W("gbk.txt"), buf, sizeof buf));
    EXPECT_EQ(Utf16LeToWide(buf, 12), L"中文\r\nok");
    EXPECT_FALSE(ReadTextFileChsToBuffer(W("gbk.txt"), buf, 8));   // file larger than the buffer
    EXPECT_FALSE(ReadTextFileChsToBuffer(W("gbk.txt"), buf, 10));  // text does not fit
}

TEST(PathUtil, ProgramFolders) {
    std::wstring exe, dir;
    ASSERT_TRUE(GetExePath(exe));
    ASSERT_TRUE(GetExeDir(dir));
    EXPECT_EQ(dir + GetPathFileName(exe, true), exe);
    EXPECT_EQ(dir.back(), L'/');
    std::wstring cur;
    ASSERT_TRUE(GetCurrentDir(cur));
    EXPECT_EQ(cur.back(), L'/');
    EXPECT_EQ(GetTempDir().back(), L'/');
}
