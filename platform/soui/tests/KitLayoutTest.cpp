// The layout engine: anchors, boxes, run-time changes, fit-to-content hosts.
#include "platform/soui/tests/KitTestUtil.h"

#include <QWheelEvent>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace SOUI;
using kittest::Rect;

namespace {

TEST(KitLayout, AnchorGrammar) {
    SHostWnd host(L"LAYOUT:test_anchor");
    ASSERT_NE(host.Create(0), 0u);
    struct Case {
        const wchar_t* name;
        CRect expect;
    } cases[] = {
        {L"caption", CRect(0, 0, 400, 40)},        // -0 is the far edge
        {L"body", CRect(0, 40, 232, 300)},         // [0 follows the previous sibling
        {L"side", CRect(242, 40, 400, 90)},        // [10 after body, @50 a size
        {L"fixed2", CRect(10, 240, 110, 270)},     // two items + size; -60 from the bottom
        {L"fill2", CRect(300, 250, 400, 300)},     // size -2 fills to the edges
        {L"centered", CRect(150, 125, 250, 175)},  // offset -0.5 centres on the point
        {L"mid", CRect(170, 140, 230, 160)},       // | counts from the parent's middle
        {L"inner", CRect(60, 60, 340, 240)},       // inside the parent's padding
        {L"after", CRect(65, 242, 85, 252)},       // ]5 from the previous start
    };
    for (auto& c : cases) EXPECT_EQ(Rect(host.FindChildByName(c.name)), c.expect) << SStringA(W2Utf8(c.name));
    // Size -1 takes the text's own size.
    SWindow* t = host.FindChildByName(L"wrap2");
    CSize want = t->MeasureText(t->GetWindowText());
    EXPECT_EQ(Rect(t), CRect(5, 100, 5 + want.cx, 100 + want.cy));
    EXPECT_GT(want.cx, 20);
    // A run-time pos is followed by the next layout; a resize re-anchors.
    host.FindChildByName(L"caption")->SetAttribute(L"pos", L"0,0,-0,50");
    host.UpdateLayout();
    EXPECT_EQ(Rect(host.FindChildByName(L"body")), CRect(0, 50, 232, 300));
    host.MoveWindow(0, 0, 500, 300);
    EXPECT_EQ(Rect(host.FindChildByName(L"body")), CRect(0, 50, 332, 300));
    host.DestroyWindow();
}

TEST(KitLayout, LinearBoxesShareByWeightAndSkipHiddenChildren) {
    SHostWnd host(L"LAYOUT:test_box");
    ASSERT_NE(host.Create(0), 0u);
    struct Case {
        const wchar_t* name;
        CRect expect;
    } cases[] = {
        {L"row", CRect(10, 10, 290, 50)},     {L"a", CRect(10, 20, 60, 40)},  // centred on the cross axis
        {L"b", CRect(65, 15, 127, 45)},                                       // extend_left 5, half the rest
        {L"c", CRect(127, 10, 239, 50)},  // own 50 + half the rest; -2 fills the cross axis
        {L"d", CRect(244, 25, 284, 35)},  // extends on both sides
        {L"spacer", CRect(10, 50, 290, 160)}, {L"bottom", CRect(10, 160, 290, 190)},
    };
    for (auto& c : cases) EXPECT_EQ(Rect(host.FindChildByName(c.name)), c.expect) << SStringA(W2Utf8(c.name));

    // Showing the hidden child takes its slot from the weighted ones.
    host.FindChildByName(L"hidden")->SetVisible(TRUE);
    host.UpdateLayout();
    EXPECT_EQ(Rect(host.FindChildByName(L"hidden")), CRect(209, 15, 239, 45));
    EXPECT_EQ(Rect(host.FindChildByName(L"b")), CRect(65, 15, 112, 45));
    // A run-time size "0,0" collapses an element; weight 0 stops it growing.
    host.FindChildByName(L"bottom")->SetAttribute(L"size", L"0,0");
    host.UpdateLayout();
    EXPECT_EQ(Rect(host.FindChildByName(L"spacer")), CRect(10, 50, 290, 190));
    host.FindChildByName(L"b")->SetAttribute(L"weight", L"0");
    host.UpdateLayout();
    EXPECT_EQ(Rect(host.FindChildByName(L"b")).Width(), 0);
    host.DestroyWindow();
}

TEST(KitLayout, FitToContentHostRefitsAfterATextChange) {
    SHostWnd host(L"LAYOUT:test_fit");
    ASSERT_NE(host.Create(0), 0u);
    SWindow* txt = host.FindChildByName(L"txt");
    CSize t = txt->MeasureText(txt->GetWindowText());
    CRect rc = host.GetClientRect();
    EXPECT_EQ(rc.Width(), std::max(int(t.cx), 30) + 14);
    EXPECT_EQ(rc.Height(), t.cy + 20 + 14);
    txt->SetWindowText(L"a much longer line of text than before");
    host.UpdateLayout();
    CSize t2 = txt->MeasureText(txt->GetWindowText());
    EXPECT_EQ(host.GetClientRect().Width(), t2.cx + 14);
    EXPECT_GT(t2.cx, t.cx);
    host.DestroyWindow();
}

TEST(KitLayout, ChildrenCreatedFromXmlTextAtRunTime) {
    SHostWnd host(L"LAYOUT:test_fit");
    host.Create(0);
    SWindow* box = host.FindChildByName(L"box");
    ASSERT_TRUE(
        box->CreateChildren(SStringW(L"<window name=\"x1\" pos=\"1,2,@3,@4\"/><text name=\"x2\" text=\"t\"/>")));
    host.UpdateLayout();
    SWindow* x1 = host.FindChildByName(L"x1");
    ASSERT_NE(x1, nullptr);
    EXPECT_EQ(x1->GetParent(), box);
    EXPECT_EQ(x1->GetWindowRect().Width(), 3);
    EXPECT_NE(host.FindChildByName(L"x2"), nullptr);
    EXPECT_FALSE(box->CreateChildren(SStringW(L"<window")));
    host.DestroyWindow();
}

}  // namespace

namespace {

class TabHost : public SHostWnd {
public:
    using SHostWnd::SHostWnd;
    std::vector<std::pair<int, int>> changed;
    bool cancel = false;
    BOOL OnEvent(EventArgs* e) override {
        if (auto* c = dynamic_cast<EventTabSelChanging*>(e)) {
            c->bCancel = cancel;
            return TRUE;
        }
        if (auto* c = dynamic_cast<EventTabSelChanged*>(e)) changed.emplace_back(c->uNewSel, c->uOldSel);
        return TRUE;
    }
};

TEST(KitTabs, StackedPagesShowOnlyTheCurrentOne) {
    TabHost host(L"LAYOUT:test_tabs");
    ASSERT_NE(host.Create(0, WS_VISIBLE), 0u);
    auto* tab = host.FindChildByName2<STabCtrl>(L"tab_main");
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetItemCount(), 3);
    EXPECT_EQ(tab->GetCurSel(), 1);
    EXPECT_FALSE(host.FindChildByName(L"p0")->IsVisible(TRUE));
    EXPECT_TRUE(host.FindChildByName(L"p1")->IsVisible(TRUE));
    EXPECT_EQ(Rect(host.FindChildByName(L"p1")), CRect(10, 10, 290, 190));
    EXPECT_EQ(tab->GetItem(0)->GetTitle(), L"Settings");
    EXPECT_EQ(tab->GetItem(2)->GetTitle(), L"未翻译");

    EXPECT_TRUE(tab->SetCurSel(2));
    EXPECT_TRUE(host.FindChildByName(L"p2")->IsVisible(TRUE));
    EXPECT_FALSE(host.FindChildByName(L"p1")->IsVisible(TRUE));
    EXPECT_EQ(host.changed, (std::vector<std::pair<int, int>>{{2, 1}}));
    host.cancel = true;
    EXPECT_FALSE(tab->SetCurSel(0));
    EXPECT_EQ(tab->GetCurSel(), 2);
    EXPECT_FALSE(tab->SetCurSel(3));
    EXPECT_EQ(host.changed.size(), 1u);
    host.DestroyWindow();
}

}  // namespace

namespace {

class ScrollHost : public SHostWnd {
public:
    std::vector<std::pair<int, int>> moves;
    BOOL OnEvent(EventArgs* e) override {
        if (auto* s = dynamic_cast<EventScrollViewOriginChanged*>(e))
            moves.emplace_back(s->ptOldOrigin.y, s->ptNewOrigin.y);
        return TRUE;
    }
};

TEST(KitScroll, ViewFitsTheChildrenAndScrollsWithinRange) {
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI name="dlg_sv" width="200" height="100"><root>
    <scrollview name="sv" pos="0,0,-0,-0" viewSize="-2,-1" layout="vbox">
      <window name="r1" size="-2,80"/><window name="r2" size="-2,80"/><window name="r3" size="-2,80"/>
    </scrollview></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    ScrollHost host;
    ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
    auto* sv = host.FindChildByName2<SScrollView>(L"sv");
    ASSERT_NE(sv, nullptr);
    EXPECT_EQ(sv->GetViewSize(), CSize(190, 240));  // width less the bar, height from the rows
    EXPECT_EQ(Rect(host.FindChildByName(L"r2")), CRect(0, 80, 190, 160));
    sv->SetViewOrigin(CPoint(0, 100));
    EXPECT_EQ(Rect(host.FindChildByName(L"r2")), CRect(0, -20, 190, 60));
    sv->SetViewOrigin(CPoint(0, 1000));  // clamped to 240 - 100
    EXPECT_EQ(sv->GetViewOrigin().y, 140);
    QWheelEvent wheel(QPointF(5, 5), sv->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(sv, &wheel);
    EXPECT_EQ(sv->GetViewOrigin().y, 100);  // one notch is 40
    EXPECT_EQ(host.moves, (std::vector<std::pair<int, int>>{{0, 100}, {100, 140}, {140, 100}}));
    host.DestroyWindow();
}

}  // namespace
