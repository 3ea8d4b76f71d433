// The paint tool on the test display: the tool bar, its overlay and the
// drawing board, driven by real mouse and key events.
#include "dialogs/SDlgPaintTool.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>
#include <QTest>

#include <cstdlib>
#include <filesystem>

#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "dialogs/tests/ScreenProbe.h"

using namespace SOUI;
using namespace ombrilo::dialogs::test;
namespace fs = std::filesystem;

namespace {

bool IsRed(QRgb px) { return qRed(px) > 200 && qGreen(px) < 60 && qBlue(px) < 60 && qAlpha(px) > 200; }

int CountRed(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) n += IsRed(img.pixel(x, y)) ? 1 : 0;
    return n;
}

size_t SnapshotFiles() {
    size_t n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(Unicode2Utf8Str(GetDataTempFolder()), ec))
        n += e.path().extension() == ".png" ? 1 : 0;
    return n;
}

class PaintToolTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        tool = SDlgPaintTool::Instance();
        tool->CreateHidden();
    }
    static void TearDownTestSuite() {
        tool->SendMessage(WM_CLOSE);
        SDlgPaintTool::Release();
    }
    void SetUp() override {
        tool->ShowPaint(true, true);
        board = tool->GetPaint()->GetBoard();
        ASSERT_NE(board, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window(), 10000));
        tool->SetSizeIndex(0);
        Click(L"btn_free");
        QTest::qWait(50);
    }
    void TearDown() override { tool->ShowPaint(false, true); }

    void Click(const wchar_t* name) {
        SWindow* w = tool->FindChildByName(name);
        ASSERT_NE(w, nullptr) << Unicode2Utf8Str(name);
        tool->OnToolClick(w);
    }
    void Drag(QPoint from, QPoint to) {
        QTest::mousePress(board, Qt::LeftButton, {}, from);
        QMouseEvent move(QEvent::MouseMove, QPointF(to), board->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                         {});
        QApplication::sendEvent(board, &move);
        QTest::mouseRelease(board, Qt::LeftButton, {}, to);
        board->repaint();
    }

    static SDlgPaintTool* tool;
    SPaintBoard* board = nullptr;
};
SDlgPaintTool* PaintToolTest::tool = nullptr;

TEST_F(PaintToolTest, RectangleLandsOnTheCanvasAndUndoTakesItAway) {
    Click(L"btn_rectangle");
    EXPECT_EQ(board->GetPenType(), SPaintBoard::kRectangle);
    EXPECT_TRUE(tool->FindChildByName(L"btn_rectangle")->IsChecked());
    EXPECT_FALSE(tool->FindChildByName(L"btn_free")->IsChecked());
    Drag({400, 300}, {700, 500});
    const QImage& canvas = board->GetCanvas();
    ASSERT_FALSE(canvas.isNull());
    // Red on all four edges, inside the frame, and nothing red inside.
    EXPECT_GT(CountRed(canvas, QRect(400, 300, 300, 2)), 250);
    EXPECT_GT(CountRed(canvas, QRect(400, 498, 300, 2)), 250);
    EXPECT_GT(CountRed(canvas, QRect(400, 300, 2, 200)), 150);
    EXPECT_GT(CountRed(canvas, QRect(698, 300, 2, 200)), 150);
    EXPECT_EQ(CountRed(canvas, QRect(410, 310, 280, 180)), 0);
    EXPECT_EQ(CountRed(canvas, QRect(395, 295, 4, 210)), 0) << "the pen stays inside the frame";
    EXPECT_EQ(qAlpha(canvas.pixel(550, 400)), 1);

    Click(L"btn_back");
    board->repaint();
    EXPECT_EQ(CountRed(board->GetCanvas(), QRect(390, 290, 320, 220)), 0);
}

TEST_F(PaintToolTest, SizesFollowTheToolAndStayAcrossTools) {
    const struct {
        int index;
        int width;
        int text;
        const wchar_t* penSkin;
        const wchar_t* textSkin;
    } sizes[] = {
        {0, 2, 16, L"ptd_btn_pen_size_min", L"ptd_btn_text_size_min_ovs"},
        {1, 4, 32, L"ptd_btn_pen_size_medium", L"ptd_btn_text_size_medium_ovs"},
        {2, 6, 48, L"ptd_btn_pen_size_max", L"ptd_btn_text_size_max_ovs"},
    };
    for (const auto& s : sizes) {
        tool->SetSizeIndex(s.index);
        Click(L"btn_line");
        EXPECT_EQ(board->GetPenWidth(), s.width);
        EXPECT_EQ(std::wstring(tool->SizeSkin()), s.penSkin);
        Click(L"btn_text");
        EXPECT_EQ(board->GetTextSize(), s.text);
        EXPECT_EQ(std::wstring(tool->SizeSkin()), s.textSkin);
        EXPECT_EQ(std::wstring(tool->SizeClass(s.index)).find(L"ptdcls_font_size_"), 0u);
    }
    // The layout attribute sets the width alone.
    board->SetAttribute(L"penWidth", L"0x5");
    EXPECT_EQ(board->GetPenWidth(), 5);
    EXPECT_EQ(board->GetTextSize(), 48);
    EXPECT_EQ(board->SetAttribute(L"penType", L"Rectangle"), E_FAIL);
    EXPECT_EQ(board->GetPenType(), SPaintBoard::kText);
    EXPECT_EQ(board->SetAttribute(L"penColor", L""), E_FAIL);
}

TEST_F(PaintToolTest, TextIsEditedAtTheCaretAndCommittedOrDiscarded) {
    Click(L"btn_text");
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(100, 100));
    QTest::keyClicks(board, "ab");
    QTest::keyClick(board, Qt::Key_Left);
    QTest::keyClicks(board, "c");
    EXPECT_EQ(board->GetTypedText(), L"acb");
    for (int i = 0; i < 5; ++i) QTest::keyClick(board, Qt::Key_Left);
    QTest::keyClick(board, Qt::Key_Backspace);
    EXPECT_EQ(board->GetTypedText(), L"acb") << "Backspace at the start does nothing";
    // Composed text from an input method lands at the caret.
    QInputMethodEvent preedit(QStringLiteral("zh"), {});
    QApplication::sendEvent(board, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("中"));
    QApplication::sendEvent(board, &commit);
    EXPECT_EQ(board->GetTypedText(), L"中acb");
    EXPECT_EQ(board->GetCaretIndex(), 1);

    // Undo throws the open text away and keeps the canvas.
    Click(L"btn_back");
    EXPECT_TRUE(board->GetTypedText().empty());

    // A second click commits the open text into the canvas.
    board->SetPenColor(0xFF0000FF);
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(200, 200));
    QTest::keyClicks(board, "MMMM");
    QTest::mouseClick(board, Qt::LeftButton, {}, QPoint(600, 600));
    board->repaint();
    EXPECT_TRUE(board->GetTypedText().empty());
    EXPECT_GT(CountRed(board->GetCanvas(), QRect(195, 195, 120, 30)), 20);
}

TEST_F(PaintToolTest, MouseThroughAndExitKeepTheDrawingButDropSnapshots) {
    Click(L"btn_transparent");
    EXPECT_TRUE(tool->GetPaint()->IsTransparent());
    EXPECT_EQ(board->GetPenType(), SPaintBoard::kNone);
    EXPECT_TRUE(tool->FindChildByName(L"btn_transparent")->IsChecked());
    for (const wchar_t* name : {L"btn_rectangle", L"btn_circle", L"btn_line", L"btn_arrow", L"btn_free", L"btn_text"})
        EXPECT_FALSE(tool->FindChildByName(name)->IsChecked());
    Click(L"btn_line");
    EXPECT_FALSE(tool->GetPaint()->IsTransparent());
    EXPECT_FALSE(tool->FindChildByName(L"btn_transparent")->IsChecked());
    // The overlay's window is made again when mouse-through changes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(board->window(), 10000));

    Drag({100, 100}, {300, 100});
    // The new window paints once the server has shown it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountRed(board->GetCanvas(), QRect(90, 90, 220, 20)) > 150; }, 10000));
    EXPECT_GT(SnapshotFiles(), 0u);
    size_t drawn = size_t(CountRed(board->GetCanvas(), QRect(90, 90, 220, 20)));
    // "Exit canvas" hides both windows and deletes the snapshot files.
    tool->GetPaint()->SendMessage(WM_COMMAND, SDlgPaint::kExitCommand, 0);
    EXPECT_FALSE(tool->IsShown());
    EXPECT_EQ(SnapshotFiles(), 0u);
    EXPECT_TRUE(board->GetHistory().empty());
    EXPECT_EQ(size_t(CountRed(board->GetCanvas(), QRect(90, 90, 220, 20))), drawn);
    // Numbering goes on after the files went.
    tool->Show(true);
    ASSERT_FALSE(board->GetHistory().empty());
    EXPECT_EQ(board->GetHistory().back().find(L"/0.png"), std::wstring::npos);
}

TEST_F(PaintToolTest, ArrowHasAThickShaftAndAFilledHead) {
    Click(L"btn_arrow");
    Drag({100, 400}, {400, 400});
    const QImage& c = board->GetCanvas();
    // Shaft 2 x pen width = 4 px; head 4 line widths wide on each side.
    int shaft = 0, head = 0;
    for (int y = 380; y <= 420; ++y) {
        shaft += IsRed(c.pixel(200, y)) ? 1 : 0;
        head += IsRed(c.pixel(387, y)) ? 1 : 0;
    }
    EXPECT_GE(shaft, 3);
    EXPECT_LE(shaft, 6);
    EXPECT_GT(head, shaft + 4);
}

TEST_F(PaintToolTest, WithoutACompositorOnlyStrokesShowAndClicksBesideThemStillDraw) {
    ASSERT_FALSE(SApplication::getSingleton().HasCompositor());
    SDlgPaint* paint = tool->GetPaint();
    EXPECT_TRUE(paint->IsShaped());
    ASSERT_TRUE(QTest::qWaitFor([&] { return paint->GetInputCatcher() && paint->GetInputCatcher()->IsShown(); }, 5000));
    ColourWindow below(QRect(420, 320, 260, 160), Qt::green);
    ASSERT_TRUE(below.exposed());
    // Nothing drawn yet: the window below shows through the whole overlay.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return Near(GrabScreen(QRect(550, 400, 1, 1)).pixel(0, 0), qRgb(0, 255, 0)); }, 10000));

    // Real pointer input through the server, pressed where nothing is drawn.
    Click(L"btn_rectangle");
    ASSERT_EQ(std::system("xdotool mousemove 400 300 mousedown 1 mousemove 550 400 mousemove 700 500 mouseup 1"), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return CountRed(board->GetCanvas(), QRect(400, 300, 300, 2)) > 250; }, 10000));
    // On screen: the red edges, and the window below inside them.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = GrabScreen(QRect(0, 0, 1280, 720));
            return CountRed(shot, QRect(400, 300, 300, 2)) > 250 && CountRed(shot, QRect(400, 498, 300, 2)) > 250;
        },
        10000));
    EXPECT_TRUE(Near(shot.pixel(550, 400), qRgb(0, 255, 0)));
    EXPECT_EQ(CountRed(shot, QRect(410, 310, 280, 180)), 0);

    // Mouse-through needs no catcher; drawing again brings it back.
    Click(L"btn_transparent");
    EXPECT_FALSE(paint->GetInputCatcher()->IsShown());
    Click(L"btn_line");
    EXPECT_TRUE(QTest::qWaitFor([&] { return paint->GetInputCatcher()->IsShown(); }, 5000));
}

TEST(PaintOverlayComposited, IsSeeThroughWithoutShapeOrCatcher) {
    Compositor compositor;
    ASSERT_TRUE(compositor.running());
    ColourWindow below(QRect(420, 320, 260, 160), Qt::green);
    ASSERT_TRUE(below.exposed());
    SDlgPaint paint;
    paint.Create();
    paint.SetPenType(SPaintBoard::kRectangle);
    paint.ShowWindow(SW_SHOW);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(paint.GetHostWidget(), 10000));
    EXPECT_FALSE(paint.IsShaped());
    EXPECT_TRUE(paint.GetHostWidget()->mask().isEmpty());
    EXPECT_EQ(paint.GetInputCatcher(), nullptr);

    ASSERT_EQ(std::system("xdotool mousemove 400 300 mousedown 1 mousemove 550 400 mousemove 700 500 mouseup 1"), 0);
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = GrabScreen(QRect(0, 0, 1280, 720));
            return CountRed(shot, QRect(400, 300, 300, 2)) > 250;
        },
        10000));
    // Its near-transparent background lets the window below through.
    EXPECT_TRUE(Near(shot.pixel(550, 400), qRgb(0, 255, 0)));
    paint.ShowWindow(SW_HIDE);
}

}  // namespace
