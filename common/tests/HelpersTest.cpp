#include "common/PathUtil.h"
#include "common/CritSection.h"
#include "common/FileReadWriteBytes.h"
#include "common/ImageUtil.h"
#include "common/SysInfo.h"
#include "common/WindowHelpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
fs::path TempDir() {
    auto d = fs::temp_directory_path() / ("helpers-" + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
}

// Every character is 10 px wide, "..." included; text area 100 px wide.
struct FixedWidthWindow : ITextFitWindow {
    bool canMeasure = true;
    bool CanMeasure() override { return canMeasure; }
    SysSize MeasureRun(const std::wstring& t) override { return {static_cast<int>(t.size()) * 10, 16}; }
    SysRect GetTextRect() override { return {5, 0, 105, 20}; }
    unsigned GetTextAlign() override { return 0x25; }
    unsigned lastFlags = 0;
    SysRect lastArea;
    SysRect CalcTextRect(const std::wstring& t, const SysRect& rc, unsigned flags) override {
        lastFlags = flags;
        lastArea = rc;
        return {0, 0, static_cast<int>(t.size()) * 10, 16};
    }
};
}  // namespace

TEST(TextFit, EllipsisRulesAtTheWidthLimit) {
    FixedWidthWindow w;
    const SysRect area{0, 0, 100, 20};
    struct {
        const wchar_t* text;
        SysRect rc;
        const wchar_t* middle;
        const wchar_t* end;
    } cases[] = {
        {L"abcdefghi", area, L"abcdefghi", L"abcdefghi"},    // 90 px fits
        {L"abcdefghij", area, L"abc...hij", L"abcdefg..."},  // exactly 100: shortened
        {L"abcdefghijklmnop", area, L"abc...nop", L"abcdefg..."},
        {L"abcdefghijklmnop", SysRect{}, L"abc...nop", L"abcdefg..."},  // empty: the text area
        {L"abcdef", SysRect{0, 0, 25, 20}, L"", L""},                   // narrower than "..."
        {L"", area, L"", L""},
    };
    for (auto& c : cases) {
        EXPECT_EQ(EllipsizeMiddle(c.text, &w, c.rc), c.middle) << c.text;
        EXPECT_EQ(EllipsizeEnd(&w, c.text, c.rc), c.end) << c.text;
    }
    EXPECT_EQ(EllipsizeKeepExtension(&w, L"recording.mp4", area), L"re... .mp4");
    EXPECT_EQ(EllipsizeKeepExtension(&w, L"short.mp4", area), L"short.mp4");
    // Text area 100 px: ten characters.
    EXPECT_EQ(CompactPathToFit(&w, L"/a/b.txt"), L"/a/b.txt");
    EXPECT_EQ(CompactPathToFit(&w, L"/usr/local/x.txt"), L"/.../x.txt");
    EXPECT_EQ(CompactPathToFit(&w, L"/usr/local/x"), L"/usr/.../x");
    EXPECT_EQ(CompactPathToFit(&w, L"/usr/a-very-long-name.txt"), L"/a-very...");
    w.canMeasure = false;  // no render target: unchanged
    EXPECT_EQ(CompactPathToFit(&w, L"/usr/local/x.txt"), L"/usr/local/x.txt");
    EXPECT_EQ(EllipsizeEnd(&w, L"abcdefghijklmnop", area), L"abcdefghijklmnop");
    EXPECT_EQ(MeasureTextSize(&w, L"abc"), (SysSize{0, 0}));
}

TEST(TextFit, MeasuringUsesTheWindowsOwnDrawingWithoutAlignment) {
    FixedWidthWindow w;
    EXPECT_EQ(MeasureTextSize(&w, L"abcd"), (SysSize{40, 16}));
    EXPECT_EQ(w.lastFlags, 0x20u | DT_CALCRECT);
    EXPECT_EQ(w.lastArea, (SysRect{0, 0, 10000, 10000}));
    MeasureTextWrapped(&w, L"abcd", false);
    EXPECT_EQ(w.lastArea, (SysRect{0, 0, 100, 10000}));
    EXPECT_EQ(MeasureTextSize(&w, L""), (SysSize{0, 0}));
    EXPECT_EQ(MeasureTextSize(nullptr, L"x"), (SysSize{0, 0}));
}

TEST(Layout, ScalePercentAndKeepRectInside) {
    struct {
        int v, p, want;
    } scales[] = {{100, 125, 125}, {1, 150, 2}, {0, 300, 0}, {15, 150, 23}, {-3, 50, -1}};
    for (auto& s : scales) EXPECT_EQ(ScalePercent(s.v, s.p), s.want) << s.v << "@" << s.p;

    const SysRect screen{0, 0, 1920, 1080};
    SysRect r{-5, 0, 95, 50};
    EXPECT_TRUE(KeepRectInside(&r, &screen));
    EXPECT_EQ(r, (SysRect{0, 0, 100, 50}));
    r = {1900, 1070, 2000, 1100};
    EXPECT_TRUE(KeepRectInside(&r, &screen));
    EXPECT_EQ(r, (SysRect{1820, 1050, 1920, 1080}));
    SysRect wide{0, 0, 1930, 10};
    EXPECT_FALSE(KeepRectInside(&wide, &screen));
    EXPECT_EQ(wide, (SysRect{0, 0, 1930, 10}));
    EXPECT_FALSE(KeepRectInside(nullptr, &screen));
}

TEST(Images, SaveFollowsTheExtensionWithoutRegardToCase) {
    QImage img(8, 6, QImage::Format_ARGB32);
    img.fill(QColor(10, 200, 30));
    auto dir = TempDir();
    struct {
        const char* name;
        bool ok;
        const char* format;
    } cases[] = {
        {"a.png", true, "png"},  {"a.PNG", true, "png"},    {"a.jpg", true, "jpeg"},
        {"a.JPG", true, "jpeg"}, {"a.jpeg", true, "jpeg"},  {"a.Jpeg", true, "jpeg"},
        {"a.bmp", true, "bmp"},  {"noext", false, nullptr}, {"a.nosuch", false, nullptr},
    };
    for (auto& c : cases) {
        fs::path p = dir / c.name;
        EXPECT_EQ(SaveImageFile(img, ombrilo::WidePath(p), 90), c.ok) << c.name;
        EXPECT_EQ(fs::exists(p), c.ok) << c.name;
        if (c.ok) {
            QImageReader r(QString::fromStdString(p.string()));
            EXPECT_EQ(r.format().toStdString(), c.format) << c.name;
        }
    }
    EXPECT_FALSE(SaveImageFile(QImage(), ombrilo::WidePath(dir / "null.png"), 90));
    EXPECT_FALSE(SaveImageFile(img, ombrilo::WidePath(dir / "no" / "dir.png"), 90));
    std::wstring mime;
    ASSERT_TRUE(MimeTypeFromPath(L"/x/y.JPEG", mime));
    EXPECT_EQ(mime, L"image/jpeg");
    ASSERT_TRUE(MimeTypeFromPath(L"/x/y.PNG", mime));
    EXPECT_EQ(mime, L"image/png");
    EXPECT_FALSE(MimeTypeFromPath(L"/x.d/file", mime));

    // A failed save keeps the older picture intact.
    fs::path keep = dir / "keep.png";
    ASSERT_TRUE(SaveImageFile(img, ombrilo::WidePath(keep), 90));
    auto before = fs::file_size(keep);
    QImage huge;  // null: refused before anything is written
    EXPECT_FALSE(SaveImageFile(huge, ombrilo::WidePath(keep), 90));
    EXPECT_EQ(fs::file_size(keep), before);
    fs::remove_all(dir);
}

TEST(Images, ConversionsDecodingAndEllipse) {
    const uint8_t px[16] = {1, 2, 3, 255, 4, 5, 6, 128, 7, 8, 9, 0, 10, 11, 12, 64};
    QImage kit = CreateBitmapFromPixels(px, 0, 2, 2);
    ASSERT_EQ(kit.size(), QSize(2, 2));
    QImage straight = GdiplusFromBitmap(kit);
    ASSERT_EQ(straight.format(), QImage::Format_ARGB32);
    EXPECT_EQ(std::memcmp(straight.constScanLine(0), px, 8), 0);
    EXPECT_EQ(std::memcmp(straight.constScanLine(1), px + 8, 8), 0);
    EXPECT_TRUE(GdiplusFromBitmap(QImage()).isNull());
    EXPECT_TRUE(CreateGdiplusFromPixels(nullptr, 2, 2, QImage::Format_ARGB32).isNull());

    const char junk[] = "this is not an image";
    EXPECT_TRUE(LoadGdiplusFromMemory(junk, sizeof junk).size().isEmpty());
    EXPECT_TRUE(CreateBitmapFromMemory(junk, sizeof junk).size().isEmpty());

    QImage pic(100, 50, QImage::Format_ARGB32);
    pic.fill(QColor(200, 40, 90));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(pic.save(&buf, "PNG"));
    QImage decoded = CreateBitmapFromMemory(png.constData(), static_cast<size_t>(png.size()));
    ASSERT_EQ(decoded.size(), QSize(100, 50));
    EXPECT_EQ(decoded.format(), QImage::Format_ARGB32_Premultiplied);

    QImage ellipse = MakeEllipseBitmap(pic);
    ASSERT_EQ(ellipse.size(), QSize(100, 50));
    for (QPoint corner : {QPoint(0, 0), QPoint(99, 0), QPoint(0, 49), QPoint(99, 49)})
        EXPECT_EQ(qAlpha(ellipse.pixel(corner)), 0);
    EXPECT_EQ(ellipse.pixelColor(50, 25), QColor(200, 40, 90));
    EXPECT_TRUE(MakeEllipseBitmap(QImage()).isNull());
}

TEST(SysInfo, OsReleaseAndKernelVersion) {
    EXPECT_EQ(OsNameFromOsRelease("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              L"Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(OsNameFromOsRelease("NAME=Fedora\nVERSION='39'\n"), L"Fedora 39");
    EXPECT_EQ(OsNameFromOsRelease("# nothing\n"), L"unknown");
    OsVersionInfoEx v;
    ASSERT_TRUE(ParseKernelRelease("6.1.0-13-amd64", v));
    EXPECT_EQ(v.majorVersion, 6u);
    EXPECT_EQ(v.minorVersion, 1u);
    EXPECT_EQ(v.buildNumber, 0u);
    EXPECT_EQ(v.servicePack, L"-13-amd64");
    ASSERT_TRUE(ParseKernelRelease("5.15.133.1-microsoft", v));
    EXPECT_EQ(v.buildNumber, 133u);
    EXPECT_FALSE(ParseKernelRelease("garbage", v));
    EXPECT_NE(CSysInfo::GetOsName(), L"");
    EXPECT_GT(GetOsVersion().major, 2);
    EXPECT_EQ(CSysInfo::GetProcessBits(), static_cast<int>(sizeof(void*) * 8));
}

TEST(CritSection, RecursiveAndLeftOnlyByItsOwner) {
    CCritSection cs;
    cs.Enter();
    cs.Enter();
    std::atomic<bool> otherGot{false};
    std::thread([&] {
        cs.LeaveIfOwner();  // not the owner: nothing
        otherGot = cs.TryEnter();
    }).join();
    EXPECT_FALSE(otherGot);
    cs.LeaveIfOwner();
    EXPECT_TRUE(cs.IsOwnedByThisThread());
    cs.LeaveIfOwner();
    EXPECT_FALSE(cs.IsOwnedByThisThread());
    {
        CCsScopedLock lock(&cs);
        std::thread([&] { otherGot = cs.TryEnter(); }).join();
        EXPECT_FALSE(otherGot);
    }
    std::thread([&] {
        otherGot = cs.TryEnter();
        if (otherGot) cs.LeaveIfOwner();
    }).join();
    EXPECT_TRUE(otherGot);
}

TEST(FileBytes, ReadWholeFilesAndWriteInBlocks) {
    auto dir = TempDir();
    std::wstring empty = ombrilo::WidePath(dir / "empty"), data = ombrilo::WidePath(dir / "data");
    std::ofstream(dir / "empty").close();
    {
        CFileReadWriteBytes f;
        const uint8_t* p = f.ReadAll(empty);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p[0], 0);
        EXPECT_EQ(f.GetSize(), 0u);
    }
    std::vector<uint8_t> bytes(10000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    CFileReadWriteBytes w;
    ASSERT_TRUE(w.WriteBytes(data, bytes.data(), 10000, false));
    ASSERT_TRUE(w.WriteString(data, "tail", true));
    EXPECT_EQ(w.GetWrittenCount(), 10004u);
    EXPECT_EQ(fs::file_size(dir / "data"), 10004u);
    CFileReadWriteBytes r;
    const uint8_t* p = r.ReadAll(data);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(r.GetSize(), 10004u);
    EXPECT_EQ(std::memcmp(p, bytes.data(), 10000), 0);
    EXPECT_EQ(std::memcmp(p + 10000, "tail", 5), 0);     // with its terminating zero
    EXPECT_EQ(r.ReadAll(empty), p);                      // the first file's content stays
    EXPECT_TRUE(w.WriteBytes(data, nullptr, 0, false));  // empties it
    EXPECT_EQ(fs::file_size(dir / "data"), 0u);
    EXPECT_EQ(CFileReadWriteBytes().ReadAll(ombrilo::WidePath(dir / "missing")), nullptr);
    EXPECT_FALSE(w.WriteBytes(ombrilo::WidePath(dir / "no" / "x"), "x", 1, false));
    fs::remove_all(dir);
}
