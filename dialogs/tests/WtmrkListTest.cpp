// The watermark list on a real engine: its canvas scene, its rows and its
// file, written and read back.
#include "dialogs/AdapterListWtmrk.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/StrConv.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/tests/ModesTestEngine.h"

namespace fs = std::filesystem;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class WtmrkListTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = ModesTestFolder();
        file = dir / "data-wtmrks.xml";
    }
    std::shared_ptr<CAdapterListWtmrk> Make() { return CAdapterListWtmrk::Create(Utf82UnicodeStr(file.string())); }
    std::string Picture(const char* name, int w = 40, int h = 20) {
        QImage img(w, h, QImage::Format_ARGB32);
        img.fill(Qt::blue);
        std::string p = (dir / name).string();
        img.save(QString::fromStdString(p), "PNG");
        return p;
    }
    // Adds an image, a text and a time watermark the way the list dialog does.
    void AddThree(CAdapterListWtmrk& list) {
        IRecTask* scene = list.GetScene();
        auto* img = dynamic_cast<IRecSrcImg*>(scene->CreateSource(kRecSrcImg));
        ASSERT_NE(img, nullptr);
        img->SetFile(Picture("logo.png"));
        list.AddWatermark(scene, img);
        auto* text = dynamic_cast<IRecText*>(scene->CreateSource(kRecSrcText));
        ASSERT_NE(text, nullptr);
        text->SetFont("face:Noto Sans CJK SC;style:;size:36;flags:0");
        text->SetColor(0x0000FF);
        text->SetWrap(true);
        text->SetText("Hello <&> \"world\"");
        list.AddWatermark(scene, text);
        auto* time = dynamic_cast<IRecText*>(scene->CreateSource(kRecSrcText));
        ASSERT_NE(time, nullptr);
        time->SetFont("face:Noto Sans CJK SC;style:;size:24;flags:1");
        time->SetWrap(true);
        time->SetTimeFormat("%04d/%02d/%02d %02d/%02d/%02d", true);
        list.AddWatermark(scene, time);
    }

    fs::path dir, file;
};

TEST_F(WtmrkListTest, NoFileGivesAnEmptyListAndAnEmptyTaskIsWritten) {
    {
        auto list = Make();
        EXPECT_EQ(list->getCount(), 0);
        ASSERT_NE(list->GetScene(), nullptr);
        auto sources = list->GetScene()->ListInZOrder();
        ASSERT_EQ(sources.size(), 1u);
        EXPECT_EQ(sources[0], list->GetBkgndSrc());
        int w = 0, h = 0;
        list->GetCanvasSize(w, h);
        EXPECT_EQ(w, 1280);
        EXPECT_EQ(h, 720);
        auto* bg = dynamic_cast<IRecSrcColor*>(list->GetBkgndSrc());
        ASSERT_NE(bg, nullptr);
        EXPECT_EQ(static_cast<uint32_t>(bg->GetColor()), CAdapterListWtmrk::kBackgroundColor);
    }
    EXPECT_EQ(ReadAll(file), "<?xml version=\"1.0\"?>\n<content>\n\t<task type=\"0\" />\n</content>\n");
}

TEST_F(WtmrkListTest, ThreeKindsRoundTripInOrderWithTheirRows) {
    std::string logo;
    {
        auto list = Make();
        AddThree(*list);
        ASSERT_EQ(list->getCount(), 3);
        logo = (dir / "logo.png").string();
    }
    std::string xml = ReadAll(file);
    // Tab indentation, records in z-order, attributes in the stored order.
    EXPECT_EQ(
        xml.rfind("<?xml version=\"1.0\"?>\n<content>\n\t<task type=\"0\">\n\t\t<img path=\"" + logo + "\" pos=", 0),
        0u)
        << xml;
    size_t img = xml.find("\t\t<img "), text = xml.find("\t\t<text color1=\"255\""),
           time = xml.find(
               "timeEnable=\"true\" font=\"face:Noto Sans CJK SC;size:24;flags:1\" text=\"\" "
               "timeFormat=\"%04d/%02d/%02d %02d/%02d/%02d\" pos=");
    ASSERT_NE(img, std::string::npos) << xml;
    ASSERT_NE(text, std::string::npos) << xml;
    ASSERT_NE(time, std::string::npos) << xml;
    EXPECT_LT(img, text);
    EXPECT_LT(text, time);
    EXPECT_NE(xml.find("text=\"Hello &lt;&amp;> &quot;world&quot;\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("wordWrap=\"true\" timeEnable=\"false\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("color_source"), std::string::npos);

    auto list = Make();
    ASSERT_EQ(list->getCount(), 3);
    const struct {
        int kind;
        const wchar_t* name;
        const wchar_t* icon;
    } rows[] = {
        {CAdapterListWtmrk::kKindImage, L"logo", L"owd_icon_image"},
        {CAdapterListWtmrk::kKindText, L"Hello <&> \"world\"", L"owd_icon_text"},
        {CAdapterListWtmrk::kKindTime, L"yyyy/mm/dd hh/mm/ss", L"owd_icon_time"},
    };
    auto sources = list->GetScene()->ListInZOrder();
    ASSERT_EQ(sources.size(), 4u);
    EXPECT_EQ(sources[0], list->GetBkgndSrc()) << "the background stays at the bottom";
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list->GetKind(i), rows[i].kind) << i;
        EXPECT_EQ(std::wstring(list->GetRowName(i)), rows[i].name) << i;
        EXPECT_EQ(std::wstring(list->GetRowIcon(i)), rows[i].icon) << i;
        EXPECT_EQ(list->GetItems().GetFirstKey(size_t(i)), sources[size_t(i) + 1]->GetName()) << i;
    }
    EXPECT_EQ(std::wstring(list->GetContent(0)), Utf82UnicodeStr(logo));
    EXPECT_EQ(list->GetKind(3), CAdapterListWtmrk::kKindNone);
    EXPECT_TRUE(std::wstring(list->GetContent(-1)).empty());
    std::wstring font;
    uint32_t color = 0;
    ASSERT_TRUE(list->GetTextStyle(1, font, color));
    EXPECT_EQ(font, L"face:Noto Sans CJK SC;size:36;flags:0");
    EXPECT_EQ(color, 0x0000FFu);
    EXPECT_FALSE(list->GetTextStyle(0, font, color));
}

TEST_F(WtmrkListTest, EditsDeletesAndRebuildKeepKeysAndLeaveTheBackgroundOut) {
    auto list = Make();
    AddThree(*list);
    std::string imageKey = list->GetItems().GetFirstKey(0);
    list->ApplyEdit(0, CAdapterListWtmrk::kKindImage, Utf82UnicodeStr(Picture("other.png")), L"", 0);
    EXPECT_EQ(list->GetItems().GetFirstKey(0), imageKey);
    EXPECT_EQ(std::wstring(list->GetRowName(0)), L"other");
    EXPECT_EQ(list->GetScene()->ListInZOrder()[1]->GetName(), imageKey) << "z-order kept";

    list->ApplyEdit(2, CAdapterListWtmrk::kKindTime, L"%04d-%02d-%02d %02d:%02d", L"face:Serif;style:;size:20;flags:2",
                    0x00FF00);
    EXPECT_EQ(std::wstring(list->GetRowName(2)), L"yyyy-mm-dd hh:mm");
    std::wstring font;
    uint32_t color = 0;
    ASSERT_TRUE(list->GetTextStyle(2, font, color));
    EXPECT_EQ(font, L"face:Serif;size:20;flags:2");
    EXPECT_EQ(color, 0x00FF00u);

    list->RebuildFromScene();
    EXPECT_EQ(list->getCount(), 3);
    EXPECT_EQ(list->IndexOf(list->GetBkgndSrc()->GetName()), -1);

    for (int i = 2; i >= 0; --i) list->Delete(i);
    EXPECT_EQ(list->getCount(), 0);
    auto left = list->GetScene()->ListInZOrder();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0], list->GetBkgndSrc());
}

TEST_F(WtmrkListTest, SavingWhileOpenSurvivesALostSession) {
    auto list = Make();
    AddThree(*list);
    ASSERT_TRUE(list->Save());
    // Read by a second list while the first is still alive, as after a crash.
    auto again = Make();
    EXPECT_EQ(again->getCount(), 3);
    // No temporary file is left beside it.
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir)) files += e.path().extension() == ".xml" ? 1 : 0;
    EXPECT_EQ(files, 1);
}

TEST_F(WtmrkListTest, UnusableFilesGiveAnEmptyList) {
    const struct {
        const char* what;
        const char* text;
        bool keptAside;
    } cases[] = {
        // Saving the list at exit would overwrite what the file held.
        {"no content element", "<?xml version=\"1.0\"?>\n<other><task type=\"0\"/></other>\n", true},
        {"no task element", "<?xml version=\"1.0\"?>\n<content><job/></content>\n", false},
        {"not XML", "<content><task type=\"0\"><img path=", true},
    };
    for (const auto& c : cases) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
        auto list = Make();
        EXPECT_EQ(list->getCount(), 0) << c.what;
        EXPECT_EQ(!list->GetDamagedCopy().empty(), c.keptAside) << c.what;
        if (c.keptAside) {
            EXPECT_EQ(ReadAll(list->GetDamagedCopy()), c.text) << c.what;
        }
    }
}

// An image watermark whose file was deleted keeps its row, named as
// missing instead of blank.
TEST_F(WtmrkListTest, AnImageWhoseFileIsGoneIsShownAsMissing) {
    {
        auto list = Make();
        AddThree(*list);
    }
    fs::remove(dir / "logo.png");
    auto list = Make();
    ASSERT_EQ(list->getCount(), 3);
    ASSERT_EQ(list->GetKind(0), CAdapterListWtmrk::kKindImage);
    EXPECT_TRUE(list->IsFileMissing(0));
    EXPECT_EQ(std::wstring(list->GetShownName(0)), L"logo （文件已丢失）");
    EXPECT_FALSE(list->IsFileMissing(1));
    EXPECT_EQ(std::wstring(list->GetShownName(1)), L"Hello <&> \"world\"");
    // Saved while the picture is gone, the list still names it: it shows
    // again once the file is back.
    ASSERT_TRUE(list->Save());
    EXPECT_NE(ReadAll(file).find((dir / "logo.png").string()), std::string::npos) << ReadAll(file);
    Picture("logo.png");
    auto back = Make();
    EXPECT_FALSE(back->IsFileMissing(0));
    EXPECT_EQ(std::wstring(back->GetShownName(0)), L"logo");
}

}  // namespace

namespace {

// A record of a kind this program does not know (a newer version's, or a
// damaged one) is left out of the list, which is written without it at
// exit: the file as it was is copied aside first. The same for a list with
// more records than a scene may hold.
TEST_F(WtmrkListTest, RecordsThatCannotBeUsedAreCopiedAsideBeforeTheyAreDropped) {
    {
        auto list = Make();
        AddThree(*list);
        ASSERT_TRUE(list->Save());
    }
    const std::string saved = ReadAll(file);
    const size_t end = saved.find("</task>");
    ASSERT_NE(end, std::string::npos);
    std::string many;
    for (int i = 0; i < 150; ++i) many += "<text type=\"5\" name=\"t" + std::to_string(i) + "\"/>\n";
    const struct {
        const char* what;
        std::string insert;
        int count;
    } cases[] = {
        {"an unknown type", "<later type=\"99\" name=\"from a newer version\"/>\n", 3},
        {"more than a scene may hold", many, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = saved;
        text.insert(end, c.insert);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        {
            auto list = Make();
            EXPECT_EQ(list->getCount(), c.count);
            ASSERT_FALSE(list->GetDamagedCopy().empty());
            EXPECT_EQ(ReadAll(list->GetDamagedCopy()), text);
            fs::remove(list->GetDamagedCopy());
        }
        // Written without them at exit; read again, nothing more is dropped.
        auto again = Make();
        EXPECT_EQ(again->getCount(), c.count);
        EXPECT_TRUE(again->GetDamagedCopy().empty());
    }
}

}  // namespace
