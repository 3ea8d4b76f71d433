// Accelerators, message filters, window functions on handles, message
// boxes and the resize border.
#include "platform/soui/tests/KitTestUtil.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace SOUI;

namespace {

class ClickHost : public SHostWnd {
public:
    using SHostWnd::SHostWnd;
    std::vector<SStringW> clicks;
    std::vector<RECT> sizing;
    BOOL OnEvent(EventArgs* e) override {
        if (e->GetID() == EVT_CMD) clicks.push_back(e->nameFrom);
        return TRUE;
    }
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM lp, LRESULT&, DWORD) override {
        if (m == WM_SIZING) {
            RECT* rc = reinterpret_cast<RECT*>(lp);
            sizing.push_back(*rc);
            rc->bottom = rc->top + (rc->right - rc->left) / 2;  // keep 2:1
            return TRUE;
        }
        return FALSE;
    }
};

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(w, &press);
}

TEST(KitAccel, ButtonAccelClicksWhileVisibleAndEnabled) {
    EXPECT_EQ(SAccelerator::Parse(L"ctrl+x"), (SAccelerator{Qt::Key_X, Qt::ControlModifier}));
    EXPECT_EQ(SAccelerator::Parse(L"F5").key, int(Qt::Key_F5));
    EXPECT_EQ(SAccelerator::Parse(L"enter").key, int(Qt::Key_Return));
    EXPECT_FALSE(SAccelerator::Parse(L"ctrl+").IsValid());

    ClickHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    ASSERT_TRUE(kittest::WaitFor([&] { return host.IsWindowVisible(); }));
    QWidget* w = host.GetHostWidget();
    Key(w, Qt::Key_Escape);
    Key(w, Qt::Key_N);  // without ctrl: not the accelerator
    Key(w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(host.clicks, (std::vector<SStringW>{L"btn_a", L"btn_b"}));
    host.FindChildByName(L"btn_a")->EnableWindow(FALSE);
    Key(w, Qt::Key_Escape);
    EXPECT_EQ(host.clicks.size(), 2u);
    // A destroyed button leaves the table.
    host.GetRoot()->DestroyChild(host.FindChildByName(L"btn_b"));
    Key(w, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(host.clicks.size(), 2u);
    host.DestroyWindow();
}

class SwallowDown : public IMessageFilter {
public:
    std::vector<MSG> seen;
    BOOL FilterMessage(MSG* m) override {
        seen.push_back(*m);
        return m->message == WM_LBUTTONDOWN;
    }
};

TEST(KitFilters, AMessageFilterSeesMouseMessagesFirstAndCanSwallowThem) {
    ClickHost host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    SwallowDown f;
    auto& app = SApplication::getSingleton();
    app.AddMessageFilter(&f);
    SWindow* a = host.FindChildByName(L"btn_a");
    kittest::Click(a, QPoint(4, 6));
    EXPECT_TRUE(host.clicks.empty());
    ASSERT_FALSE(f.seen.empty());
    EXPECT_EQ(f.seen[0].hwnd, host.m_hWnd);
    EXPECT_EQ(f.seen[0].message, UINT(WM_LBUTTONDOWN));
    EXPECT_EQ(GET_X_LPARAM(f.seen[0].lParam), 4);  // host client coordinates
    EXPECT_EQ(GET_Y_LPARAM(f.seen[0].lParam), 6);
    app.RemoveMessageFilter(&f);
    kittest::Click(a);
    EXPECT_EQ(host.clicks.size(), 1u);
    host.DestroyWindow();
}

TEST(KitShim, WindowFunctionsOnHandlesAndTheDesktop) {
    ClickHost host(L"LAYOUT:test_events");
    HWND h = host.Create(0, 0, 0, 30, 40, 200, 100);
    RECT rc{};
    EXPECT_TRUE(GetClientRect(h, &rc));
    EXPECT_EQ(CRect(rc), CRect(0, 0, 200, 100));
    EXPECT_TRUE(MoveWindow(h, 10, 20, 150, 80));
    EXPECT_TRUE(GetClientRect(h, &rc));
    EXPECT_EQ(CRect(rc), CRect(0, 0, 150, 80));
    EXPECT_FALSE(IsWindowVisible(h));
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(h));
    EXPECT_TRUE(EnableWindow(h, FALSE) == FALSE);  // was enabled
    EXPECT_FALSE(IsWindowEnabled(h));
    EnableWindow(h, TRUE);
    EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &rc));
    EXPECT_GT(CRect(rc).Width(), 0);
    EXPECT_TRUE(DestroyWindow(h));
    EXPECT_FALSE(GetWindowRect(h, &rc));
    EXPECT_FALSE(ShowWindow(h, SW_SHOW));
    EXPECT_FALSE(DestroyWindow(h));
}

TEST(KitShim, MessageBoxRunsANestedLoopAndReturnsTheButton) {
    auto answer = [](QMessageBox::StandardButton which) {
        QTimer::singleShot(30, [which] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    EXPECT_EQ(box->windowModality(), Qt::NonModal);
                    box->button(which)->click();
                }
        });
    };
    answer(QMessageBox::Yes);
    EXPECT_EQ(MessageBox(0, L"问题", L"标题", MB_YESNO | MB_ICONQUESTION), IDYES);
    answer(QMessageBox::Cancel);
    EXPECT_EQ(MessageBox(0, L"问题", L"标题", MB_OKCANCEL), IDCANCEL);
}

TEST(KitResize, BorderDragSendsSizingAndKeepsTheMinimum) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_rs" width="300" height="150" resizable="1" margin="6" minsize="200,100">
    <root><window name="body" pos="0,0,-0,-0"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    ClickHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 50, 50, 0, 0, &root), 0u);
    QWidget* w = host.GetHostWidget();
    w->setGeometry(50, 50, 300, 150);
    SWindow* body = host.FindChildByName(L"body");
    // Right edge: wider, and the host keeps 2:1 through WM_SIZING.
    kittest::SendMouse(body, QEvent::MouseButtonPress, QPoint(297, 70), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(body, QEvent::MouseMove, QPoint(357, 70), Qt::NoButton, Qt::LeftButton);
    kittest::SendMouse(body, QEvent::MouseButtonRelease, QPoint(357, 70), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(host.sizing.size(), 1u);
    EXPECT_EQ(CRect(host.sizing[0]), CRect(50, 50, 410, 200));
    EXPECT_EQ(w->geometry(), QRect(50, 50, 360, 180));
    EXPECT_TRUE(host.clicks.empty());  // the border press is not a click
    // Dragging the left edge far right stops at the minimum width.
    kittest::SendMouse(body, QEvent::MouseButtonPress, QPoint(2, 70), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(body, QEvent::MouseMove, QPoint(302, 70), Qt::NoButton, Qt::LeftButton);
    kittest::SendMouse(body, QEvent::MouseButtonRelease, QPoint(302, 70), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w->width(), 200);
    EXPECT_EQ(w->x() + w->width(), 410);  // the right edge stays
    EXPECT_GE(w->height(), 100);
    host.DestroyWindow();
}

}  // namespace

namespace {

class RecTip : public IToolTip {
public:
    std::vector<std::string> log;
    int relayed = 0;
    CRect lastRect;
    BOOL FilterMessage(MSG*) override { return FALSE; }
    void SetTip(const TIPID&, const CRect& rc, const SStringW& text, int scale) override {
        lastRect = rc;
        log.push_back("set " + W2Utf8(text) + " " + std::to_string(scale));
    }
    void ClearTip() override { log.push_back("clear"); }
    void RelayMouseMessage(const MSG*) override { ++relayed; }
};

class Ticker : public ITimelineHandler {
public:
    int frames = 0;
    void OnNextFrame() override { ++frames; }
};

TEST(KitHooks, TooltipObjectFollowsTheElementUnderTheMouse) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_tip" width="200" height="100"><root>
    <button name="b1" pos="0,0,50,30" tip="第一"/>
    <window name="w2" pos="60,0,110,30"><text name="inner" pos="0,0,-0,-0" text="x"/></window>
    <window name="plain" pos="0,50,50,80"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    ClickHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    RecTip tip;
    host.SetToolTip(&tip);
    SWindow* b1 = host.FindChildByName(L"b1");
    SWindow* w2 = host.FindChildByName(L"w2");
    SWindow* plain = host.FindChildByName(L"plain");
    kittest::SendMouse(b1, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    kittest::SendMouse(b1, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);  // same element: no new tip
    kittest::SendMouse(plain, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
    w2->SetToolTipText(L"second");
    kittest::SendMouse(w2, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);  // the label inside has none
    w2->SetToolTipText(L"changed");
    EXPECT_EQ(tip.log, (std::vector<std::string>{"set 第一 100", "clear", "set second 100", "set changed 100"}));
    EXPECT_EQ(tip.lastRect, CRect(60, 0, 110, 30));
    EXPECT_EQ(tip.relayed, 4);
    host.DestroyWindow();
}

TEST(KitHooks, TimelineHandlersTickWhileRegistered) {
    ClickHost host(L"LAYOUT:test_events");
    host.Create(0);
    Ticker t;
    host.RegisterTimelineHandler(&t);
    host.RegisterTimelineHandler(&t);  // once
    ASSERT_TRUE(kittest::WaitFor([&] { return t.frames >= 3; }));
    host.UnregisterTimelineHandler(&t);
    int n = t.frames;
    kittest::Pump(60);
    EXPECT_EQ(t.frames, n);
    host.DestroyWindow();
}

}  // namespace

namespace {

class EditHost : public SHostWnd {
public:
    std::vector<int> notes;
    BOOL OnEvent(EventArgs* e) override {
        if (auto* n = dynamic_cast<EventRENotify*>(e)) notes.push_back(n->iNotify);
        return TRUE;
    }
};

TEST(KitEdit, DigitsMaxLengthCueTextAndChangeNotices) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_edit" width="300" height="120"><root>
    <edit name="e_num" pos="0,0,100,30" number="1" maxBuf="2" notifyChange="1" cueText="取消"/>
    <edit name="e_ro" pos="0,40,100,70" readOnly="1" text="只读"/>
    <edit name="e_fit" pos="0,80" multiLines="1" readOnly="1" autoFitSize="1" maxWidth="120"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    EditHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* num = host.FindChildByName2<SEdit>(L"e_num");
    auto* ro = host.FindChildByName2<SEdit>(L"e_ro");
    auto* fit = host.FindChildByName2<SEdit>(L"e_fit");
    ASSERT_TRUE(num && ro && fit);
    auto* line = num->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->placeholderText(), QStringLiteral("Cancel"));  // translated cue text
    QTest::keyClicks(line, "a1b234");
    EXPECT_EQ(num->GetWindowText(), L"12");  // digits only, two at most
    EXPECT_EQ(host.notes, (std::vector<int>{EN_CHANGE, EN_CHANGE}));
    num->SetWindowText(L"7");
    EXPECT_EQ(host.notes.size(), 3u);
    num->SetSel(-1, -1);
    EXPECT_EQ(line->cursorPosition(), 1);
    // A selection made with the keys survives the field being laid out or
    // restyled again while the user types.
    ro->SetWindowText(L"只读文字");
    auto* roLine = ro->findChild<QLineEdit*>();
    roLine->selectAll();
    ro->resize(ro->width() + 10, ro->height());
    ro->SetAttribute(L"colorText", L"#333333");
    EXPECT_EQ(roLine->selectedText(), QStringLiteral("只读文字"));
    line->setSelection(0, 1);
    num->SetAttribute(L"colorText", L"#333333");
    EXPECT_EQ(line->selectedText(), QStringLiteral("7"));

    EXPECT_EQ(ro->GetWindowText(), L"只读文字");
    EXPECT_TRUE(ro->findChild<QLineEdit*>()->isReadOnly());
    EXPECT_TRUE(host.notes.size() == 3u);  // no notices without notifyChange

    // A read-only multi-line field fits its text, wrapping at maxWidth.
    fit->SetWindowText(L"short");
    host.UpdateLayout();
    int shortW = fit->GetWindowRect().Width();
    fit->SetWindowText(L"a much longer line of text that has to wrap over several lines here");
    host.UpdateLayout();
    EXPECT_LE(fit->GetWindowRect().Width(), 120);
    EXPECT_GT(fit->GetWindowRect().Width(), shortW);
    EXPECT_GT(fit->GetWindowRect().Height(), 2 * fit->MeasureText(L"x").cy);
    host.DestroyWindow();
}

}  // namespace

namespace {

class SliderHost : public SHostWnd {
public:
    std::vector<int> positions;
    BOOL OnEvent(EventArgs* e) override {
        if (auto* s = dynamic_cast<EventSliderPos*>(e)) positions.push_back(s->nPos);
        return TRUE;
    }
};

TEST(KitSlider, ClickAndDragReportPositionsAndValuesClamp) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_sl" width="300" height="200"><root>
    <sliderbar name="s" pos="0,0,112,20" min="0" max="100" value="50" thumbSkin="skin_strip4"/>
    <sliderbar name="v" pos="200,0,@20,@110" min="0" max="100" value="0" vertical="1" thumbSkin="skin_strip4"/>
    <progress name="p" pos="0,50,100,60" min="10" max="20" value="15"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    SliderHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* s = host.FindChildByName2<SSliderBar>(L"s");
    auto* v = host.FindChildByName2<SSliderBar>(L"v");
    auto* p = host.FindChildByName2<SProgress>(L"p");
    ASSERT_TRUE(s && v && p);
    // 10-pixel thumb on a 112-pixel bar: 102 pixels of travel.
    EXPECT_EQ(s->GetPartRect(SSliderBar::SC_THUMB), CRect(51, 5, 61, 15));
    kittest::SendMouse(s, QEvent::MouseButtonPress, QPoint(107, 10), Qt::LeftButton, Qt::LeftButton);  // far end
    kittest::SendMouse(s, QEvent::MouseMove, QPoint(5, 10), Qt::NoButton, Qt::LeftButton);             // start
    kittest::SendMouse(s, QEvent::MouseMove, QPoint(-40, 10), Qt::NoButton, Qt::LeftButton);  // beyond: no change
    kittest::SendMouse(s, QEvent::MouseButtonRelease, QPoint(-40, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(host.positions, (std::vector<int>{100, 0}));
    EXPECT_EQ(s->GetValue(), 0);
    // Vertical sliders grow upwards.
    kittest::SendMouse(v, QEvent::MouseButtonPress, QPoint(10, 5), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(v, QEvent::MouseButtonRelease, QPoint(10, 5), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(v->GetValue(), 100);
    EXPECT_EQ(p->GetValue(), 15);
    p->SetValue(99);
    EXPECT_EQ(p->GetValue(), 20);
    p->SetValue(-5);
    EXPECT_EQ(p->GetValue(), 10);
    host.DestroyWindow();
}

}  // namespace

namespace {

class CmdHost : public SHostWnd {
public:
    std::vector<int> commands;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM wp, LPARAM, LRESULT&, DWORD) override {
        if (m == WM_COMMAND) commands.push_back(LOWORD(wp));
        return FALSE;
    }
};

// Picks the nth enabled item of the menu that opens next.
void PickLater(SMenu& menu, int downs) {
    QTimer::singleShot(50, [&menu, downs] {
        QMenu* m = menu.GetQMenu();
        for (int i = 0; i < downs; ++i) QTest::keyClick(m, Qt::Key_Down);
        QTest::keyClick(m, downs ? Qt::Key_Return : Qt::Key_Escape);
    });
}

TEST(KitMenu, LoadInsertCheckAndTrack) {
    SMenu menu;
    EXPECT_FALSE(menu.LoadMenu(L"SMENU:nope"));
    ASSERT_TRUE(menu.LoadMenu(L"smenu:menu_test"));
    ASSERT_EQ(menu.GetMenuItemCount(), 3);
    EXPECT_EQ(menu.GetMenuItemID(0), 101u);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);  // separator
    EXPECT_EQ(menu.GetMenuItemText(0), L"Settings");
    EXPECT_TRUE(menu.IsItemChecked(2));
    EXPECT_TRUE(menu.InsertMenu(UINT(-1), MF_BYPOSITION, 107, L"未翻译"));
    EXPECT_TRUE(menu.InsertMenu(0, MF_BYPOSITION, 100, L"first"));
    EXPECT_EQ(menu.GetMenuItemID(0), 100u);
    EXPECT_EQ(menu.GetMenuItemID(4), 107u);
    EXPECT_TRUE(menu.CheckMenuItem(0, MF_BYPOSITION | MF_CHECKED));
    EXPECT_TRUE(menu.IsItemChecked(0));
    EXPECT_TRUE(menu.CheckMenuItem(102, MF_BYCOMMAND | MF_UNCHECKED));
    EXPECT_FALSE(menu.IsItemChecked(3));
    EXPECT_FALSE(menu.CheckMenuItem(2, MF_BYPOSITION | MF_CHECKED));  // the separator
    // Only a checked entry shows a check mark; the others show no empty box
    // (the style draws one beside every checkable entry).
    for (QAction* a : menu.GetQMenu()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_EQ(a->isCheckable(), a->isChecked()) << a->text().toStdString();
        }
    }
    EXPECT_TRUE(menu.CheckMenuItem(0, MF_BYPOSITION | MF_UNCHECKED));
    EXPECT_FALSE(menu.GetQMenu()->actions()[0]->isCheckable());

    PickLater(menu, 2);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, 0), 101u);
    // Rows are as high as the resource's itemHeight.
    for (QAction* a : menu.GetQMenu()->actions()) {
        if (!a->isSeparator()) {
            EXPECT_EQ(menu.GetQMenu()->actionGeometry(a).height(), 32) << a->text().toStdString();
        }
    }
    PickLater(menu, 0);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, 0), 0u);

    // A menu root with a style class takes what the class sets.
    SMenu classed;
    ASSERT_TRUE(classed.LoadMenu(L"SMENUEX:menu_class"));
    PickLater(classed, 0);
    classed.TrackPopupMenu(TPM_RETURNCMD, 10, 10, 0);
    for (QAction* a : classed.GetQMenu()->actions()) EXPECT_EQ(classed.GetQMenu()->actionGeometry(a).height(), 40);

    // Menus take the program's default font, as its windows do, not the
    // toolkit's: a menu filled in code shows the same font as one loaded.
    SApplication* app = SApplication::getSingletonPtr();
    app->SetDefFontString(L"face:Nimbus Sans");
    SMenu loaded, filled;
    ASSERT_TRUE(loaded.LoadMenu(L"smenu:menu_test"));
    ASSERT_TRUE(filled.LoadMenu(L"SMENUEX:menu_class"));
    filled.InsertMenu(UINT(-1), MF_BYPOSITION, 120, L"added");
    for (SMenu* m : {&loaded, &filled}) {
        m->GetQMenu()->ensurePolished();
        EXPECT_EQ(m->GetQMenu()->font().family(), QString("Nimbus Sans"));
    }
    app->SetDefFontString(L"");

    CmdHost owner;
    ASSERT_NE(owner.Create(0), 0u);
    PickLater(menu, 1);
    EXPECT_TRUE(menu.TrackPopupMenu(0, 10, 10, owner.m_hWnd));
    ASSERT_TRUE(kittest::WaitFor([&] { return !owner.commands.empty(); }));
    EXPECT_EQ(owner.commands, (std::vector<int>{100}));
    owner.DestroyWindow();
}

}  // namespace

namespace {

class AniHost : public SHostWnd {
public:
    std::vector<int> events;
    BOOL OnEvent(EventArgs* e) override {
        if (e->GetID() == EVT_ANI_START || e->GetID() == EVT_ANI_STOP) events.push_back(e->GetID());
        return TRUE;
    }
};

TEST(KitAnimate, PassesCountedAndStopReported) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_ani" width="100" height="100"><root>
    <animateimg name="once" pos="0,0" skin="skin_strip4" speed="5" repeat="2" autoStart="0"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    AniHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* a = host.FindChildByName2<SAnimateImgWnd>(L"once");
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsPlaying());  // autoStart 0
    a->Start();
    EXPECT_TRUE(a->IsPlaying());
    ASSERT_TRUE(kittest::WaitFor([&] { return !a->IsPlaying(); }));
    EXPECT_EQ(a->GetCurFrame(), 3);  // ends on the last frame after two passes
    EXPECT_EQ(host.events, (std::vector<int>{EVT_ANI_START, EVT_ANI_STOP}));
    host.DestroyWindow();
}

TEST(KitHotKey, KeysBecomeCodesAndTheDisplayForm) {
    struct Case {
        int vk, mods;
        const wchar_t* text;
    } cases[] = {
        {0x52, MOD_CONTROL, L"ctrl + R"},
        {0x70, MOD_CONTROL, L"ctrl + F1"},
        {0x41, MOD_ALT | MOD_SHIFT | MOD_CONTROL, L"ctrl + shift + alt + A"},
        {0x35, 0, L"5"},
        {0x20, MOD_SHIFT, L"shift + Space"},
        {0, MOD_CONTROL, L"ctrl + "},
    };
    for (auto& c : cases) EXPECT_EQ(FormatHotKey(c.vk, c.mods), c.text) << SStringA(W2Utf8(c.text));
    EXPECT_EQ(QtKeyToVk(Qt::Key_F12), 0x7B);
    EXPECT_EQ(QtKeyToVk(Qt::Key_Control), 0);

    SHostWnd host(L"LAYOUT:test_events");
    host.Create(0, WS_VISIBLE);
    ASSERT_TRUE(host.GetRoot()->CreateChildren(
        SStringW(L"<hotkey name=\"hk\" pos=\"0,150,100,180\" invalidComb=\"1\" defCombKey=\"2\"/>")));
    auto* hk = host.FindChildByName2<SHotKeyCtrl>(L"hk");
    ASSERT_NE(hk, nullptr);
    QTest::keyClick(hk, Qt::Key_R, Qt::ControlModifier | Qt::ShiftModifier);
    int vk = 0, mods = 0;
    hk->GetHotKey(vk, mods);
    EXPECT_EQ(vk, 0x52);
    EXPECT_EQ(mods, MOD_CONTROL | MOD_SHIFT);
    EXPECT_EQ(hk->GetWindowText(), L"ctrl + shift + R");
    // No modifier is not allowed here: ctrl is put in.
    QTest::keyClick(hk, Qt::Key_F5);
    EXPECT_EQ(hk->GetWindowText(), L"ctrl + F5");
    hk->SetHotKey(0x70, MOD_ALT);
    EXPECT_EQ(hk->GetWindowText(), L"alt + F1");
    host.DestroyWindow();
}

}  // namespace

namespace {

class ComboHost : public SHostWnd {
public:
    std::vector<int> sel;
    int drops = 0;
    bool openAtChoice = false;  // a handler's modal dialog would lie under the pop-up
    BOOL OnEvent(EventArgs* e) override {
        if (auto* c = dynamic_cast<EventCBSelChange*>(e)) {
            sel.push_back(c->nCurSel);
            openAtChoice |= static_cast<SComboBox*>(e->sender)->IsDropdown() != FALSE;
        }
        if (e->GetID() == EVT_CB_DROPDOWN) ++drops;
        return TRUE;
    }
};

TEST(KitCombo, ItemsFromTheLayoutAChoiceInTheListAndEditing) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_cb" width="300" height="200"><root>
    <combobox name="cb" pos="10,10,@150,@30" curSel="1" itemHeight="20">
      <items><item text="设置" data="3"/><item text="确定" data="2"/><item text="未翻译" data="1"/></items>
    </combobox></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    ComboHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* cb = host.FindChildByName2<SComboBox>(L"cb");
    ASSERT_NE(cb, nullptr);
    ASSERT_EQ(cb->GetCount(), 3);
    EXPECT_EQ(cb->GetCurSel(), 1);
    EXPECT_EQ(cb->GetWindowText(), L"OK");
    EXPECT_EQ(cb->GetLBText(0), L"Settings");
    EXPECT_EQ(cb->GetItemData(2), 1);
    EXPECT_EQ(cb->FindItemByData(2), 1);
    EXPECT_EQ(cb->FindItemByData(7), -1);

    kittest::Click(cb);
    EXPECT_EQ(host.drops, 1);
    ASSERT_TRUE(cb->IsDropdown());
    QWidget* list = cb->GetDropDownWidget();
    EXPECT_EQ(list->width(), 150);
    kittest::SendMouse(list, QEvent::MouseButtonRelease, QPoint(20, 45), Qt::LeftButton, Qt::NoButton);  // third row
    EXPECT_FALSE(cb->IsDropdown());
    EXPECT_EQ(cb->GetCurSel(), 2);
    EXPECT_EQ(host.sel, (std::vector<int>{2}));
    EXPECT_FALSE(host.openAtChoice);

    // Programmatic changes raise nothing; the selection follows edits.
    EXPECT_TRUE(cb->SetCurSel(0));
    EXPECT_FALSE(cb->SetCurSel(3));
    EXPECT_EQ(cb->InsertItem(0, L"新", -1, 9), 0);
    EXPECT_EQ(cb->GetCurSel(), 1);
    EXPECT_EQ(cb->InsertItem(-1, L"末", -1, 8), 4);
    EXPECT_TRUE(cb->DeleteString(1));
    EXPECT_EQ(cb->GetCurSel(), -1);
    EXPECT_EQ(cb->GetItemData(3), 8);
    cb->ResetContent();
    EXPECT_EQ(cb->GetCount(), 0);
    EXPECT_EQ(cb->GetWindowText(), L"");
    EXPECT_EQ(host.sel.size(), 1u);
    host.DestroyWindow();
}

}  // namespace

namespace {

class HeaderHost : public SHostWnd {
public:
    std::vector<std::string> log;
    BOOL OnEvent(EventArgs* e) override {
        if (auto* c = dynamic_cast<EventHeaderClick*>(e)) log.push_back("click " + std::to_string(c->iItem));
        if (auto* c = dynamic_cast<EventHeaderItemChanging*>(e))
            log.push_back("width " + std::to_string(c->iItem) + " " + std::to_string(c->nWidth));
        return TRUE;
    }
};

TEST(KitHeader, ItemsClicksAndDividerDrags) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_hd" width="400" height="100"><root>
    <header name="hd" pos="0,0,-0,30"><items>
      <item width="100" text="大小" userData="7"/><item width="50" visible="0">日期</item><item width="80">时长</item>
    </items></header></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    HeaderHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* hd = host.FindChildByName2<SHeaderCtrl>(L"hd");
    ASSERT_NE(hd, nullptr);
    ASSERT_EQ(hd->GetItemCount(), 3);
    EXPECT_EQ(hd->GetItem(0)->userData, 7);
    EXPECT_EQ(hd->GetItem(1)->text, L"日期");
    EXPECT_EQ(hd->GetItemRect(1), CRect());  // hidden: no room
    EXPECT_EQ(hd->GetItemRect(2), CRect(100, 0, 180, 30));
    EXPECT_EQ(hd->GetTotalWidth(), 180);
    kittest::Click(hd, QPoint(130, 10));
    // Drag the first divider 30 to the right, then far to the left.
    kittest::SendMouse(hd, QEvent::MouseButtonPress, QPoint(101, 10), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(hd, QEvent::MouseMove, QPoint(131, 10), Qt::NoButton, Qt::LeftButton);
    kittest::SendMouse(hd, QEvent::MouseMove, QPoint(-200, 10), Qt::NoButton, Qt::LeftButton);
    kittest::SendMouse(hd, QEvent::MouseButtonRelease, QPoint(-200, 10), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(host.log, (std::vector<std::string>{"click 2", "width 0 130", "width 0 0"}));
    EXPECT_EQ(hd->GetItemRect(2), CRect(0, 0, 80, 30));
    host.DestroyWindow();
}

}  // namespace
