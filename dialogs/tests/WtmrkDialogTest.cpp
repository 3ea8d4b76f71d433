// The watermark editor and list dialog on the test display with a real
// engine: what the editor collects, the 1000 x 1000 limit, the list's limit
// of ten, the row menu's edit and delete, the file written on close, and the row
// under the pointer drawn apart from the chosen one.
#include "dialogs/SDlgOptionWtmrk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cwchar>
#include <functional>
#include <utility>

#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "dialogs/SDlgEditWtmrks.h"
#include "uikit/SMCListViewEx.h"
#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/ObsPlayer.h"
#include "modes/RealwndMgr.h"
#include "modes/tests/ModesTestEngine.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SControls.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SItemPanel.h"
#include "uikit/ModalWndStack.h"
#include "uikit/SDlgToast.h"

using namespace SOUI;
namespace fs = std::filesystem;

namespace {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new ModesEngineEnv);

fs::path TestDir() { return ModesTestFolder(); }

std::wstring Picture(const fs::path& file, int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.save(QString::fromStdString(file.string()), "PNG");
    return Utf82UnicodeStr(file.string());
}

// Runs `act` on the newest modal dialog once it is up; a dialog that stays
// open is closed by the watchdog and the test fails instead of hanging.
struct OnModal {
    explicit OnModal(std::function<void(SHostWnd*)> act) {
        QTimer::singleShot(300, [act] {
            SHostWnd* top = HostFromHandle(CModalWndStack::Instance()->GetTopOwner());
            if (top) act(top);
        });
        QTimer::singleShot(20000, [this] {
            if (!CModalWndStack::Instance()->IsEmpty()) {
                stuck = true;
                CModalWndStack::Instance()->CloseAll();
            }
        });
    }
    bool stuck = false;
};

TEST(WtmrkEditor, ImageSizeLimit) {
    fs::path dir = TestDir();
    std::ofstream(dir / "broken.png") << "not a picture";
    const struct {
        const char* name;
        int w, h;
        int expected;
    } cases[] = {
        {"square.png", 1000, 1000, 0}, {"wide.png", 1001, 800, 2}, {"tall.png", 10, 1001, 2}, {"small.png", 1, 1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(SDlgEditWtmrks::CheckImage(Picture(dir / c.name, c.w, c.h)), c.expected) << c.name;
    EXPECT_EQ(SDlgEditWtmrks::CheckImage(Utf82UnicodeStr((dir / "broken.png").string())), 1);
    EXPECT_EQ(SDlgEditWtmrks::CheckImage(L"/no/such/file.png"), 1);

    // Through the dialog: a refused picture leaves the image page as it was.
    SDlgEditWtmrks dlg;
    dlg.m_kind = 1;
    dlg.Create(0);
    dlg.SendMessage(WM_INITDIALOG);
    OnModal closeTip([](SHostWnd* tip) { tip->SendMessage(WM_CLOSE); });
    EXPECT_FALSE(dlg.TakeImage(Picture(dir / "wide2.png", 1001, 800)));
    EXPECT_FALSE(closeTip.stuck);
    EXPECT_TRUE(dlg.FindChildByName(L"edit_image_path")->GetWindowText().empty());
    EXPECT_TRUE(dlg.FindChildByName(L"btn_save")->IsDisabled());
    EXPECT_TRUE(dlg.TakeImage(Picture(dir / "ok.png", 1000, 1000)));
    EXPECT_FALSE(dlg.FindChildByName(L"btn_save")->IsDisabled());
}

TEST(WtmrkEditor, PagesContentAndDefaultFont) {
    fs::remove(Unicode2Utf8Str(GetFontSettingPath()));
    {
        SDlgEditWtmrks dlg;
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        EXPECT_EQ(std::wstring(dlg.FindChildByName(L"cbx_time")->GetWindowText()), L"yyyy-mm-dd hh:mm");
        EXPECT_FALSE(dlg.FindChildByName(L"btn_save")->IsDisabled());
        EXPECT_TRUE(dlg.FindChildByName(L"wnd_select_wtmark")->IsVisible());
        dlg.OnSave();
        EXPECT_EQ(dlg.m_kind, 2);
        EXPECT_EQ(dlg.m_content, L"%04d-%02d-%02d %02d:%02d");
        EXPECT_EQ(dlg.m_fontDesc, L"face:微软雅黑;style:;size:36;flags:0");
        EXPECT_EQ(dlg.m_color, 0u);
    }
    EXPECT_TRUE(fs::exists(Unicode2Utf8Str(GetFontSettingPath())));
    {
        SDlgEditWtmrks dlg;
        dlg.m_editMode = true;
        dlg.m_content = L"%04d/%02d/%02d %02d/%02d/%02d";
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        EXPECT_EQ(std::wstring(dlg.FindChildByName(L"cbx_time")->GetWindowText()), L"yyyy/mm/dd hh/mm/ss");
        EXPECT_FALSE(dlg.FindChildByName(L"wnd_select_wtmark")->IsVisible());
        EXPECT_EQ(std::wstring(dlg.FindChildByName(L"txt_wtmrk_type")->GetWindowText()), L"Time");
    }
    {
        SDlgEditWtmrks dlg;
        dlg.m_kind = 0;
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        SWindow* save = dlg.FindChildByName(L"btn_save");
        EXPECT_TRUE(save->IsDisabled());
        dlg.FindChildByName(L"edit_text")->SetWindowText(L"Hi");
        QTest::qWait(50);
        EXPECT_FALSE(save->IsDisabled());
    }
}

class WtmrkDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        SApplication::getSingleton().SetRealWndHandler(&handler);
        file = TestDir() / "data-wtmrks.xml";
        list = CAdapterListWtmrk::Create(Utf82UnicodeStr(file.string()));
        dlg = std::make_unique<SDlgOptionWtmrk>(list);
        dlg->Create(0);
        dlg->SendMessage(WM_INITDIALOG);
        dlg->ShowWindow(SW_SHOW);
    }
    void TearDown() override {
        dlg.reset();
        list.reset();
        SApplication::getSingleton().SetRealWndHandler(nullptr);
    }
    CRealwndMgr handler;  // the program's real-window handler
    fs::path file;
    std::shared_ptr<CAdapterListWtmrk> list;
    std::unique_ptr<SDlgOptionWtmrk> dlg;
};

TEST_F(WtmrkDialogTest, AddsUpToTenAndSavesOnClose) {
    auto* tab = dlg->FindChildByName(L"tab_main");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(list->getCount(), 0);
    EXPECT_EQ(std::wstring(dlg->GetFlow()->GetTipText()), L"Double-click for full screen");
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(dlg->AddFromEditor(CAdapterListWtmrk::kKindText, L"w" + std::to_wstring(i),
                                       L"face:Noto Sans CJK SC;style:;size:20;flags:0", 0xFF0000));
    EXPECT_EQ(list->getCount(), 10);
    EXPECT_EQ(dlg->GetList()->GetSel(), 9) << "the new watermark is selected";
    // The eleventh is refused with the toast; no editor opens.
    OnModal watchdog([](SHostWnd*) {});
    dlg->OnAdd();
    EXPECT_FALSE(watchdog.stuck);
    EXPECT_EQ(list->getCount(), 10);
    EXPECT_TRUE(SDlgToast::Instance()->IsWindowVisible());

    // Deleting through the row menu's command; a dismissed menu changes nothing.
    list->RunRowCommand(9, 12);
    list->RunRowCommand(0, 0);
    EXPECT_EQ(list->getCount(), 9);

    dlg->CloseWith(102);
    // Written at close, while the list itself lives on.
    std::ifstream in(file);
    std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(xml.find("text=\"w8\""), std::string::npos) << xml;
    EXPECT_EQ(xml.find("text=\"w9\""), std::string::npos) << xml;
}

TEST_F(WtmrkDialogTest, EditingKeepsTheWatermarksOwnFontAndColour) {
    ASSERT_TRUE(dlg->AddFromEditor(CAdapterListWtmrk::kKindTime, L"%04d-%02d-%02d %02d:%02d",
                                   L"face:Noto Serif;style:;size:30;flags:1", 0x00FF00));
    std::string key = list->GetItems().GetFirstKey(0);
    // Another font chosen last in some editor must not leak into this one.
    {
        CFileFontSetting other;
        std::wcsncpy(other.logFont.lfFaceName, L"Other Face", 31);
        other.chooseFont.rgbColors = 0x0000FF;
    }
    OnModal pickOther([](SHostWnd* top) {
        auto* editor = dynamic_cast<SDlgEditWtmrks*>(top);
        ASSERT_NE(editor, nullptr);
        auto* combo = editor->FindChildByName2<SComboBox>(L"cbx_time");
        ASSERT_NE(combo, nullptr);
        combo->SetCurSel(1);
        editor->OnSave();
    });
    list->RunRowCommand(0, 11);
    EXPECT_FALSE(pickOther.stuck);
    EXPECT_EQ(list->GetItems().GetFirstKey(0), key);
    EXPECT_EQ(std::wstring(list->GetRowName(0)), L"yyyy-mm-dd hh:mm:ss");
    std::wstring font;
    uint32_t color = 0;
    ASSERT_TRUE(list->GetTextStyle(0, font, color));
    EXPECT_NE(font.find(L"face:Noto Serif"), std::wstring::npos) << Unicode2Utf8Str(font);
    EXPECT_EQ(color, 0x00FF00u);
}

// A new watermark starts where none other starts, a step further down and
// right each time: all at the top-left corner they hid each other.
TEST_F(WtmrkDialogTest, NewWatermarksArePlacedApart) {
    int width = 0, height = 0;
    list->GetCanvasSize(width, height);
    const int step = std::max(16, height / 12);
    auto topLeft = [&](int row) {
        CRecRect r = list->GetScene()->GetBoundingRect(list->GetItems().GetFirstKey(row));
        return std::pair{std::min(r.left, r.right), std::min(r.top, r.bottom)};
    };
    for (const wchar_t* text : {L"one", L"two", L"three"})
        ASSERT_TRUE(dlg->AddFromEditor(CAdapterListWtmrk::kKindText, text,
                                       L"face:Noto Sans CJK SC;style:;size:20;flags:0", 0xFF0000));
    for (int row = 0; row < 3; ++row) EXPECT_EQ(topLeft(row), std::pair(row * step, row * step)) << "row " << row;
    // The user's own placement stays; a later one takes the first free step.
    list->GetScene()->SetPos(list->GetItems().GetFirstKey(0), 400, 300);
    list->RunRowCommand(1, 12);
    ASSERT_TRUE(dlg->AddFromEditor(CAdapterListWtmrk::kKindTime, L"%04d-%02d-%02d %02d:%02d",
                                   L"face:Noto Sans CJK SC;style:;size:20;flags:0", 0xFF0000));
    ASSERT_EQ(list->getCount(), 3);
    EXPECT_EQ(topLeft(0), std::pair(400, 300));
    EXPECT_EQ(topLeft(1), std::pair(2 * step, 2 * step));
    EXPECT_EQ(topLeft(2), std::pair(0, 0));
}

// Hover and choice each have their own colour: with one shared colour the
// row under the pointer looked chosen too, so two rows seemed selected.
TEST_F(WtmrkDialogTest, HoveredRowIsToldApartFromTheChosenOne) {
    for (const wchar_t* text : {L"first", L"second"})
        ASSERT_TRUE(dlg->AddFromEditor(CAdapterListWtmrk::kKindText, text,
                                       L"face:Noto Sans CJK SC;style:;size:20;flags:0", 0xFF0000));
    SMCListViewEx* lv = dlg->GetList();
    ASSERT_NE(lv, nullptr);
    ASSERT_EQ(lv->GetSel(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lv->GetItemPanel(0) && lv->GetItemPanel(1); }, 5000));
    SItemPanel* hovered = lv->GetItemPanel(0);
    SItemPanel* chosen = lv->GetItemPanel(1);

    // The pointer moves onto row 0 as the window system would send it: to the
    // deepest widget under it, whose events the list watches.
    const QPoint at(hovered->geometry().left() + 4, hovered->geometry().center().y());
    QWidget* target = lv->childAt(at);
    if (!target) target = lv;
    const QPoint local = target->mapFrom(lv, at);
    QMouseEvent move(QEvent::MouseMove, QPointF(local), QPointF(target->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    ASSERT_TRUE(hovered->GetItemState() & WndState_Hover);
    ASSERT_TRUE(chosen->GetItemState() & WndState_Check);
    QTest::qWait(50);

    // Sampled in each row's left padding, clear of icon and text.
    const QImage shot = lv->grab().toImage();
    const QColor hoverBk = shot.pixelColor(3, hovered->geometry().top() + 3);
    const QColor chosenBk = shot.pixelColor(3, chosen->geometry().top() + 3);
    EXPECT_NE(hoverBk, chosenBk) << "both rows drawn in " << hoverBk.name().toStdString();
    EXPECT_NE(chosenBk, QColor(Qt::white)) << "the chosen row lost its tint";
}

// Mouse input on the preview player, in scene units.
struct PreviewMouse {
    CObsPlayer* player;
    QWidget* widget() const { return player->GetHostWidget(); }
    QPoint At(float x, float y) const {
        float scale = player->GetPreviewScale();
        return QPoint(player->GetPreviewX() + int(std::lround(x * scale)),
                      player->GetPreviewY() + int(std::lround(y * scale)));
    }
    void Move(QPoint p, Qt::MouseButtons buttons) const {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(widget()->mapToGlobal(p)), Qt::NoButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(widget(), &e);
    }
    void Click(float x, float y) const {
        QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, At(x, y));
        QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, At(x, y));
    }
    // One step: a resize reads the item's box back from the engine, which
    // follows each step a frame later.
    void Drag(float x0, float y0, float x1, float y1) const {
        Move(At(x0, y0), Qt::NoButton);  // hover first: the press looks for a handle here
        QTest::mousePress(widget(), Qt::LeftButton, Qt::NoModifier, At(x0, y0));
        Move(At(x1, y1), Qt::LeftButton);
        QTest::mouseRelease(widget(), Qt::LeftButton, Qt::NoModifier, At(x1, y1));
    }
};

TEST_F(WtmrkDialogTest, PreviewSelectsMovesAndResizesAndCloseKeepsTheEdits) {
    CObsPlayer* player = dlg->GetPlayer();
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->IsLocked());
    auto* img = dynamic_cast<IRecSrcImg*>(list->GetScene()->CreateSource(kRecSrcImg));
    ASSERT_NE(img, nullptr);
    img->SetFile(Unicode2Utf8Str(Picture(TestDir() / "logo.png", 200, 100)));
    list->AddWatermark(list->GetScene(), img);
    dlg->Refresh();
    const std::string name = img->GetName();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->GetScene()->GetBoundingRect(name).Width() == 200; }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetFramesDrawn() > 2; }, 20000));
    PreviewMouse mouse{player};

    // A click on the watermark selects its row; on the background, which is
    // never editable, it clears the selection.
    dlg->GetList()->SetSel(-1, FALSE);
    mouse.Click(50, 50);
    EXPECT_EQ(dlg->GetList()->GetSel(), 0);
    mouse.Click(900, 600);
    EXPECT_EQ(dlg->GetList()->GetSel(), -1);
    EXPECT_EQ(list->GetScene()->GetSelected(), nullptr);

    // Dragged by its body it moves; dragged by its bottom-right handle it
    // grows, keeping its shape. (Resizes stay inside the engine's canvas,
    // which the program sets to the watermark canvas before the dialog; here
    // it stays 640 x 360.)
    const float tolerance = 2.0f / player->GetPreviewScale();
    mouse.Drag(50, 50, 150, 100);
    CRecRect moved;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (moved = list->GetScene()->GetBoundingRect(name)).left > 50; }, 5000))
        << "the drag did not move the watermark";
    EXPECT_NEAR(moved.left, 100, tolerance);
    EXPECT_NEAR(moved.top, 50, tolerance);
    EXPECT_EQ(dlg->GetList()->GetSel(), 0);
    mouse.Drag(float(moved.right), float(moved.bottom), float(moved.right) + 100, float(moved.bottom) + 50);
    CRecRect grown;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (grown = list->GetScene()->GetBoundingRect(name)).Width() > moved.Width(); }, 5000))
        << "the drag on the corner did not resize the watermark";
    EXPECT_NEAR(grown.left, moved.left, tolerance);
    EXPECT_NEAR(grown.top, moved.top, tolerance);
    EXPECT_NEAR(grown.Width(), 300, 2 * tolerance);
    EXPECT_NEAR(grown.Height(), 150, 2 * tolerance);

    // Closing (not saving) keeps the edits: in the list and in the file.
    dlg->CloseWith(102);
    auto reread = CAdapterListWtmrk::Create(Utf82UnicodeStr(file.string()));
    ASSERT_EQ(reread->getCount(), 1);
    CRecRect kept;
    const std::string key = reread->GetItems().GetFirstKey(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (kept = reread->GetScene()->GetBoundingRect(key)).Width() > 0; }, 10000));
    EXPECT_NEAR(kept.left, grown.left, 1);
    EXPECT_NEAR(kept.top, grown.top, 1);
    EXPECT_NEAR(kept.Width(), grown.Width(), 1);
}

TEST_F(WtmrkDialogTest, DoubleClickOnThePreviewTogglesFullScreen) {
    CObsPlayer* player = dlg->GetPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->GetFramesDrawn() > 2; }, 20000));
    CRect before = dlg->GetWindowRect();
    QWidget* surface = player->GetHostWidget();
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(std::wstring(dlg->GetFlow()->GetTipText()), L"Double-click to exit");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->GetWindowRect().Width() == 1280; }, 10000));
    // The preview fills the dialog.
    EXPECT_TRUE(QTest::qWaitFor([&] { return surface->width() == 1280; }, 10000)) << surface->width();
    QTest::mouseDClick(surface, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(std::wstring(dlg->GetFlow()->GetTipText()), L"Double-click for full screen");
    EXPECT_TRUE(QTest::qWaitFor([&] { return dlg->GetWindowRect().Width() == before.Width(); }, 10000));
}

}  // namespace
