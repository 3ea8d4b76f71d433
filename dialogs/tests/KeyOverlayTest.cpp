// The keystroke overlay on the test display: keys typed with xdotool show
// in its lines and fade away; its look is kept in "config-keyboard.ini".
#include "dialogs/SDlgTipKeyboardMouse.h"

#include <QFontInfo>
#include <QScreen>
#include <gtest/gtest.h>

#include <QTest>

#include <cstdlib>
#include <cwchar>
#include <filesystem>

#include "common/DataFolder.h"
#include "common/StrConv.h"
#include "dialogs/KeyMouseHook.h"
#include "dialogs/FontChooser.h"
#include "dialogs/SDlgOptionKeyboard.h"
#include "dialogs/tests/ScreenProbe.h"

using namespace SOUI;
using namespace ombrilo::dialogs::test;

namespace {

std::vector<std::wstring> Shown(SDlgTipKeyboardMouse* tip) {
    std::vector<std::wstring> texts;
    for (int i = 0; i < tip->GetLineCount(); ++i)
        if (tip->GetLine(i)->GetStyle().alpha > 0) texts.push_back(std::wstring(tip->GetLine(i)->GetWindowText()));
    return texts;
}

class KeyOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        tip = SDlgTipKeyboardMouse::Instance();
        tip->CreateHidden();
    }
    void TearDown() override { tip->SetEnable(false); }
    SDlgTipKeyboardMouse* tip = nullptr;
};

TEST_F(KeyOverlayTest, TypedKeysShowAndFadeAway) {
    ASSERT_EQ(tip->GetLineCount(), 4);
    // Typed while off: never observed, never shown.
    ASSERT_EQ(std::system("xdotool type --delay 20 secret"), 0);
    tip->SetEnable(true);
    EXPECT_FALSE(tip->IsWindowVisible());
    ASSERT_EQ(std::system("xdotool type --delay 30 hello && xdotool key Return"), 0);
    bool seen = QTest::qWaitFor(
        [&] {
            return Shown(tip) == std::vector<std::wstring>{L"HELLO", L"ENTER"} && tip->IsWindowVisible();
        },
        15000);
    EXPECT_TRUE(seen) << "lines shown: " << Shown(tip).size();
    // The layout's placeholder never shows: a line is overwritten or invisible.
    for (int i = 0; i < tip->GetLineCount(); ++i)
        if (tip->GetLine(i)->GetStyle().alpha > 0) {
            EXPECT_EQ(std::wstring(tip->GetLine(i)->GetWindowText()).find(L"不能够删掉"), std::wstring::npos) << i;
        }
    // The lines fade and the window goes once they are gone.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !tip->IsWindowVisible(); }, 30000));
}

TEST_F(KeyOverlayTest, OneLineIsGoneAfter128TicksAndLinesStackByPlace) {
    tip->SetEnable(true);
    tip->KillTimer(SDlgTipKeyboardMouse::kFadeTimer);  // the test ticks itself
    CKeyMouseTipQueue::Global().AddKey(112, 0);
    tip->Refresh();
    EXPECT_TRUE(tip->IsWindowVisible());
    for (int i = 0; i < 127; ++i) tip->OnFadeTick();
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetLine(3)->GetStyle().alpha, 1);
    tip->OnFadeTick();
    EXPECT_FALSE(tip->IsWindowVisible());

    // In the lower half the newest line is the bottom one ...
    CKeyMouseTipQueue::Global().AddKey(112, 0);
    CKeyMouseTipQueue::Global().AddKey(113, 0);
    tip->Refresh();
    EXPECT_EQ(std::wstring(tip->GetLine(3)->GetWindowText()), L"F2");
    EXPECT_EQ(std::wstring(tip->GetLine(2)->GetWindowText()), L"F1");
    EXPECT_EQ(tip->GetLine(0)->GetStyle().alpha, 0);
    // ... in the upper half the top one.
    CRect rc = tip->GetWindowRect();
    tip->MoveWindow(50, 20, rc.Width(), rc.Height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return tip->GetWindowRect().top < 100; }, 5000));
    tip->Refresh();
    EXPECT_EQ(std::wstring(tip->GetLine(0)->GetWindowText()), L"F2");
    EXPECT_EQ(std::wstring(tip->GetLine(1)->GetWindowText()), L"F1");
    EXPECT_EQ(tip->GetLine(3)->GetStyle().alpha, 0);

    // Switching off hides it at once and empties the queue.
    tip->SetEnable(false);
    EXPECT_FALSE(tip->IsWindowVisible());
    std::vector<CKeyMouseTip> left;
    CKeyMouseTipQueue::Global().GetTips(left);
    EXPECT_TRUE(left.empty());
}

TEST_F(KeyOverlayTest, LookAppliesToTheLinesAndIsSaved) {
    CFileKeyboard& s = tip->GetSetting();
    s.alphaBkgnd = 1.0f;
    s.colorBkgnd = 0xFF112233;
    s.chooseFont.iPointSize = 180;
    tip->SetEnable(true);
    const SwndStyle& st = tip->GetLine(0)->GetStyle();
    EXPECT_EQ(st.colorBkgnd >> 24, 0u) << "fully transparent background";
    EXPECT_EQ(st.colorText >> 24, 0xFFu) << "text stays opaque";
    EXPECT_EQ(tip->GetLine(0)->GetFont().pointSize() > 0 ? tip->GetLine(0)->GetFont().pointSize()
                                                         : tip->GetLine(0)->GetFont().pixelSize(),
              18);
    s.alphaBkgnd = 0.0f;
    tip->Relayout();
    EXPECT_EQ(tip->GetLine(0)->GetStyle().colorBkgnd >> 24, 0xFFu);
    ASSERT_TRUE(tip->SaveSetting());
    std::filesystem::path ini(Unicode2Utf8Str(GetKeyboardSettingPath()));
    EXPECT_TRUE(std::filesystem::exists(ini));
    CFileKeyboard reread;
    EXPECT_TRUE(reread.enable);
    EXPECT_EQ(reread.colorBkgnd, 0xFF112233u);
}

TEST_F(KeyOverlayTest, OptionsChangeTheOverlayAtOnceAndAreSavedOnClose) {
    tip->SetEnable(true);
    std::filesystem::path ini(Unicode2Utf8Str(GetKeyboardSettingPath()));
    std::filesystem::remove(ini);
    {
        SDlgOptionKeyboard dlg;
        dlg.Create(0);
        dlg.SendMessage(WM_INITDIALOG);
        SWindow* preview = dlg.FindChildByName(L"win_preview");
        ASSERT_NE(preview, nullptr);
        const struct {
            int percent;
            uint32_t alpha;
            const wchar_t* text;
        } steps[] = {{100, 0x00, L"100%"}, {0, 0xFF, L"0%"}, {20, 204, L"20%"}};
        for (const auto& st : steps) {
            dlg.SetAlphaPercent(st.percent);
            EXPECT_EQ(tip->GetLine(0)->GetStyle().colorBkgnd >> 24, st.alpha) << st.percent;
            EXPECT_EQ(preview->GetStyle().colorBkgnd >> 24, st.alpha) << st.percent;
            EXPECT_EQ(tip->GetLine(0)->GetStyle().colorText >> 24, 0xFFu);
            EXPECT_EQ(std::wstring(dlg.FindChildByName(L"txt_alpha")->GetWindowText()), st.text);
        }
        // The sample follows the chosen size, as the overlay does, and
        // grows with it.
        int previousWidth = 0;
        const int kept = tip->GetSetting().chooseFont.iPointSize;
        for (int tenths : {120, 280}) {
            tip->GetSetting().chooseFont.iPointSize = tenths;
            dlg.SetAlphaPercent(20);
            QFont f = preview->GetFont();
            EXPECT_EQ(f.pointSize() > 0 ? f.pointSize() : f.pixelSize(), tenths / 10);
            EXPECT_TRUE(QTest::qWaitFor([&] { return preview->width() > previousWidth; }, 5000)) << tenths;
            previousWidth = preview->width();
        }
        tip->GetSetting().chooseFont.iPointSize = kept;
        dlg.SetAlphaPercent(20);
    }
    EXPECT_TRUE(std::filesystem::exists(ini)) << "written when the dialog closed";
    CFileKeyboard reread;
    EXPECT_FLOAT_EQ(reread.alphaBkgnd, 0.2f);
}

// The font dialogs open on the family installed for a stored name, and
// accepting that family unchanged keeps the stored name.
TEST(FontRecords, StoredNameOpensAsItsInstalledFamilyAndStaysWhenKept) {
    CHOOSEFONTW chooseFont{};
    LOGFONTW logFont{};
    std::wcscpy(logFont.lfFaceName, L"微软雅黑");
    chooseFont.iPointSize = 180;
    QFont f = ombrilo::dialogs::FontFromRecords(chooseFont, logFont);
    EXPECT_EQ(f.family().toStdString(), "Noto Sans CJK SC");
    EXPECT_EQ(QFontInfo(f).family().toStdString(), "Noto Sans CJK SC") << "the font drawn is another";
    ombrilo::dialogs::RecordsFromFont(f, chooseFont, logFont);
    EXPECT_STREQ(logFont.lfFaceName, L"微软雅黑");
    f.setFamily(QStringLiteral("Noto Sans CJK JP"));
    ombrilo::dialogs::RecordsFromFont(f, chooseFont, logFont);
    EXPECT_STREQ(logFont.lfFaceName, L"Noto Sans CJK JP");
}

// Where the X server has the overlay's window, in root coordinates: what
// the user sees, whatever the kit believes.
QRect ServerRect(QWidget* w) {
    auto* dpy = static_cast<Display*>(SApplication::getSingleton().GetX11Display());
    XSync(dpy, False);
    XWindowAttributes wa{};
    Window child = 0;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy, Window(w->winId()), &wa) ||
        !XTranslateCoordinates(dpy, Window(w->winId()), DefaultRootWindow(dpy), 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, wa.width, wa.height);
}

// Every shown line's whole text, measured in its own font, fits its box; the
// boxes lie inside the window, and the window on the screen with its
// bottom-left corner at the overlay's corner. Empty when all holds.
std::string Misfits(SDlgTipKeyboardMouse* tip, const QPoint& corner) {
    std::string out;
    QWidget* host = tip->GetHostWidget();
    CRect win = tip->GetWindowRect();
    CRect client = tip->GetClientRect();
    QRect screen = host->screen() ? host->screen()->geometry() : QRect();
    QRect server = ServerRect(host);
    auto add = [&](const std::string& s) { out += s + "; "; };
    auto rect = [](const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    };
    for (int i = 0; i < tip->GetLineCount(); ++i) {
        SWindow* line = tip->GetLine(i);
        if (line->GetStyle().alpha == 0) continue;
        std::wstring text(line->GetWindowText());
        const SwndStyle& st = line->GetStyle();
        int need = line->MeasureText(text).cx + st.padding.left + st.padding.right;
        CRect box = line->GetWindowRect();
        if (need > box.Width())
            add("\"" + Unicode2Utf8Str(text) + "\" needs " + std::to_string(need) + ", box " +
                std::to_string(box.Width()));
        if (box.left < client.left || box.right > client.right || box.top < client.top || box.bottom > client.bottom)
            add("line " + std::to_string(i) + " outside the window");
    }
    QRect kit(win.left, win.top, win.Width(), win.Height());
    if (server != kit) add("the X server has it at " + rect(server) + ", the kit at " + rect(kit));
    if (!screen.contains(server)) add("window " + rect(server) + " off the screen " + rect(screen));
    if (server.left() != corner.x() || server.bottom() + 1 != corner.y())
        add("bottom-left at " + std::to_string(server.left()) + "," + std::to_string(server.bottom() + 1) + ", not " +
            std::to_string(corner.x()) + "," + std::to_string(corner.y()));
    return out;
}

TEST_F(KeyOverlayTest, LongKeyCombinationsShowWholeAtTheCorner) {
    using Q = CKeyMouseTipQueue;
    const struct {
        int code, modifiers;
        const wchar_t* text;
    } keys[] = {
        {'A', Q::kCtrl | Q::kShift, L"CTRL + SHIFT + A"},
        {123, Q::kCtrl | Q::kShift | Q::kAlt, L"CTRL + SHIFT + ALT + F12"},
        {46, Q::kCtrl | Q::kAlt, L"CTRL + ALT + DELETE"},
        {34, Q::kCtrl | Q::kShift | Q::kAlt, L"CTRL + SHIFT + ALT + PAGE_DOWN"},
        {'W', Q::kAlt, L"ALT + W"},
    };
    QPoint corner;
    auto check = [&](const std::string& when) {
        std::string misfits;
        bool fits = QTest::qWaitFor(
            [&] {
                misfits = Misfits(tip, corner);
                return tip->IsWindowVisible() && misfits.empty();
            },
            3000);
        EXPECT_TRUE(fits) << when << ": " << misfits;
    };
    // Where the window manager's first placement and the overlay's own
    // resizes meet differs from one run to the next: a few new overlays.
    for (int round = 0; round < 8; ++round) {
        SDlgTipKeyboardMouse::Release();
        tip = SDlgTipKeyboardMouse::Instance();
        tip->CreateHidden();
        tip->SetEnable(true);
        tip->KillTimer(SDlgTipKeyboardMouse::kFadeTimer);  // lines stay until the test is done
        QRect work = tip->GetHostWidget()->screen()->availableGeometry();
        corner = QPoint(work.left() + 50, work.bottom() + 1 - 50);
        for (const auto& k : keys) {
            CKeyMouseTipQueue::Global().AddKey(k.code, k.modifiers);
            tip->Refresh();
            ASSERT_EQ(std::wstring(tip->GetLine(3)->GetWindowText()), k.text);
            check("round " + std::to_string(round) + ", " + Unicode2Utf8Str(k.text));
        }
    }
    // Faded away and shown again: the same corner.
    for (int i = 0; i < 2; ++i) {
        while (tip->IsWindowVisible()) tip->OnFadeTick();
        CKeyMouseTipQueue::Global().AddKey('A', Q::kCtrl | Q::kShift);
        tip->Refresh();
        check("shown again " + std::to_string(i));
    }
    // A bigger font makes bigger lines: still whole, still at the corner.
    const int kept = tip->GetSetting().chooseFont.iPointSize;
    tip->GetSetting().chooseFont.iPointSize = 320;
    tip->Relayout();
    check("at 32 pt");
    tip->GetSetting().chooseFont.iPointSize = kept;
    tip->Relayout();
    check("back at the usual size");
}

QPoint CentreOf(const CRect& rc) { return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2); }

// Two keys shown in two neighbouring lines; what the screen shows at the
// centre of a hidden line, of the gap between the shown ones and near the
// start of a shown one.
struct OverlayLook {
    QRgb hiddenLine = 0, gap = 0, shownLine = 0, shownLineEnd = 0;
    bool found = false;
};

OverlayLook ShowTwoKeysOverGreen(SDlgTipKeyboardMouse* tip) {
    tip->SetEnable(true);
    tip->KillTimer(SDlgTipKeyboardMouse::kFadeTimer);
    CKeyMouseTipQueue::Global().AddKey(112, 0);
    CKeyMouseTipQueue::Global().AddKey(113, 0);
    tip->Refresh();
    CRect rc = tip->GetWindowRect();
    ColourWindow below(QRect(rc.left - 20, rc.top - 20, rc.Width() + 40, rc.Height() + 40), Qt::green);
    EXPECT_TRUE(below.exposed());
    EXPECT_TRUE(QTest::qWaitForWindowExposed(tip->GetHostWidget(), 10000));
    QTest::qWait(200);
    QImage shot = GrabScreen(QRect(rc.left, rc.top, rc.Width(), rc.Height()));
    OverlayLook look;
    int hidden = -1, shown = -1;
    for (int i = 0; i < tip->GetLineCount(); ++i) {
        bool on = tip->GetLine(i)->GetStyle().alpha > 0;
        if (!on && hidden < 0) hidden = i;
        if (on && shown < 0) shown = i;
    }
    if (hidden < 0 || shown < 0 || shown + 1 >= tip->GetLineCount()) return look;
    CRect upper = tip->GetLine(shown)->GetWindowRect(), lower = tip->GetLine(shown + 1)->GetWindowRect();
    look.hiddenLine = shot.pixel(CentreOf(tip->GetLine(hidden)->GetWindowRect()));
    look.gap = shot.pixel(QPoint((lower.left + lower.right) / 2, (upper.bottom + lower.top) / 2));
    look.shownLine = shot.pixel(QPoint(upper.left + 6, CentreOf(upper).y()));
    look.shownLineEnd = shot.pixel(QPoint(upper.right - 6, CentreOf(upper).y()));
    look.found = true;
    return look;
}

TEST_F(KeyOverlayTest, WithoutACompositorOnlyTheShownLinesAreOnScreen) {
    ASSERT_FALSE(SApplication::getSingleton().HasCompositor());
    OverlayLook look = ShowTwoKeysOverGreen(tip);
    ASSERT_TRUE(look.found);
    EXPECT_TRUE(tip->IsShaped());
    EXPECT_TRUE(Near(look.hiddenLine, qRgb(0, 255, 0))) << std::hex << look.hiddenLine;
    EXPECT_TRUE(Near(look.gap, qRgb(0, 255, 0))) << std::hex << look.gap;
    EXPECT_FALSE(Near(look.shownLine, qRgb(0, 255, 0), 80)) << std::hex << look.shownLine;
    EXPECT_FALSE(Near(look.shownLineEnd, qRgb(0, 255, 0), 80)) << std::hex << look.shownLineEnd;
}

TEST_F(KeyOverlayTest, WithACompositorTheWindowIsTranslucentAndUncut) {
    SDlgTipKeyboardMouse::Release();
    {
        Compositor compositor;
        ASSERT_TRUE(compositor.running());
        tip = SDlgTipKeyboardMouse::Instance();
        tip->CreateHidden();
        OverlayLook look = ShowTwoKeysOverGreen(tip);
        ASSERT_TRUE(look.found);
        EXPECT_FALSE(tip->IsShaped());
        EXPECT_TRUE(tip->GetHostWidget()->mask().isEmpty());
        EXPECT_TRUE(Near(look.gap, qRgb(0, 255, 0))) << std::hex << look.gap;
        tip->SetEnable(false);
        // The next tests get a window made without the compositor.
        SDlgTipKeyboardMouse::Release();
    }
    tip = SDlgTipKeyboardMouse::Instance();
    tip->CreateHidden();
}

}  // namespace
