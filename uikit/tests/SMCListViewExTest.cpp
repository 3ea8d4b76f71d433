// The extended multi-column list driven by mouse and keys: selection orders
// of plain, Ctrl, Shift and band gestures, auto-scrolling, drag and drop,
// scroll-bar switches, and the variant whose row editors keep the mouse.
#include "uikit/SMCListViewEx2.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QScrollBar>
#include <gtest/gtest.h>

using namespace SOUI;
using liststest::TextAdapter;

namespace {

std::string ListLayout(const std::string& tag, const std::string& attrs, const std::string& extraCell = "") {
    return R"(<SOUI name="dlg_list" width="400" height="300"><root colorBkgnd="#ffffff">
  <)" + tag +
           R"( name="lv" pos="0,0,-0,-0" headerHeight="30" )" + attrs + R"(>
    <header2 name="hdr" matchParent="1"><items><item width="250">Name</item><item width="150">Size</item></items></header2>
    <template itemHeight="30" colorHover="#eeeeee" colorSelected="#cce0ff">
      <text name="col1" colorText="#000000"/>
      <text name="col2" colorText="#000000" text="x"/>)" +
           extraCell + R"(
    </template>
  </)" + tag +
           R"(></root></SOUI>)";
}

struct Rec {
    int id, oldSel, newSel;
    bool operator==(const Rec& o) const { return id == o.id && oldSel == o.oldSel && newSel == o.newSel; }
};
std::ostream& operator<<(std::ostream& os, const Rec& r) {
    return os << "{" << r.id << "," << r.oldSel << "," << r.newSel << "}";
}

struct ListFixture {
    std::unique_ptr<SHostWnd> host;
    SMCListViewEx* lv = nullptr;
    TextAdapter* adapter = nullptr;
    std::vector<Rec> events;

    explicit ListFixture(const std::string& attrs, int rows = 20, const std::string& tag = "mclistviewex2",
                         const std::string& extraCell = "") {
        host = liststest::MakeHost(ListLayout(tag, attrs, extraCell));
        if (!host) return;
        lv = host->FindChildByName2<SMCListViewEx>(L"lv");
        if (!lv) return;
        adapter = new TextAdapter(rows);
        lv->SetAdapter(adapter);
        lv->GetEventSet()->subscribeEvent(EVT_LV_SELCHANGING, Subscriber([this](EventArgs* e) {
                                              auto* x = static_cast<EventLVSelChanging*>(e);
                                              events.push_back({EVT_LV_SELCHANGING, x->iOldSel, x->iNewSel});
                                              return false;
                                          }));
        lv->GetEventSet()->subscribeEvent(EVT_LV_SELCHANGED, Subscriber([this](EventArgs* e) {
                                              auto* x = static_cast<EventLVSelChanged*>(e);
                                              events.push_back({EVT_LV_SELCHANGED, x->iOldSel, x->iNewSel});
                                              return false;
                                          }));
        liststest::Pump(30);
    }
    ~ListFixture() {
        if (adapter) adapter->Release();
    }
    // The middle of row i on screen (list coordinates).
    QPoint RowPt(int i, int dy = 15) const {
        SItemPanel* p = lv->GetItemPanel(i);
        return p ? QPoint(100, p->geometry().top() + dy) : QPoint(-1, -1);
    }
    std::vector<int> Checked() const {
        std::vector<int> out;
        for (SItemPanel* p : lv->GetVisibleItems())
            if (p->GetItemState() & WndState_Check) out.push_back(p->GetItemIndex());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(MCListViewEx, RowsFollowTheHeaderColumnsAndFillTheListArea) {
    ListFixture f(R"(canSwapItem="0" hscrollshow="0")");
    ASSERT_TRUE(f.lv);
    EXPECT_EQ(f.lv->GetListRect().top, 30);
    auto rows = f.lv->GetVisibleItems();
    ASSERT_EQ(rows.size(), 9u);  // 270 pixels below the header, 30 each
    EXPECT_EQ(rows[0]->geometry(), QRect(0, 30, 390, 30));
    SWindow* c1 = rows[0]->FindChildByName(L"col1");
    SWindow* c2 = rows[0]->FindChildByName(L"col2");
    ASSERT_TRUE(c1 && c2);
    EXPECT_EQ(c1->GetWindowText(), L"row 0");
    // The vertical bar (10 wide) took its room from the header: 390 shared 250:150.
    EXPECT_EQ(f.lv->GetHeaderCtrl()->GetItemWidth(0), 244);
    EXPECT_EQ(c1->geometry(), QRect(0, 0, 244, 30));
    EXPECT_EQ(c2->geometry(), QRect(244, 0, 146, 30));
    EXPECT_TRUE(f.lv->HasScrollBar(TRUE));
    EXPECT_FALSE(f.lv->HasScrollBar(FALSE));
}

TEST(MCListViewEx, PlainClickFiresTheDropThenTheRowSelection) {
    ListFixture f(R"(canSwapItem="0")");
    ASSERT_TRUE(f.lv);
    f.lv->SetSel(1, FALSE);
    liststest::Click(f.lv, f.RowPt(3));
    EXPECT_EQ(f.events, (std::vector<Rec>{{EVT_LV_SELCHANGING, 1, -1},
                                          {EVT_LV_SELCHANGED, 1, -1},
                                          {EVT_LV_SELCHANGING, -1, 3},
                                          {EVT_LV_SELCHANGED, -1, 3}}));
    EXPECT_EQ(f.lv->GetSel(), 3);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{3}));
    liststest::Pump(20);
    EXPECT_EQ(f.Checked(), (std::vector<int>{3}));
    EXPECT_FALSE(f.lv->IsBandActive());

    // A handler may cancel: the old selection stays in the list and the adapter.
    f.lv->GetEventSet()->subscribeEvent(EVT_LV_SELCHANGING, Subscriber(+[](EventArgs* e) {
                                            static_cast<EventLVSelChanging*>(e)->bCancel = true;
                                            return true;
                                        }));
    f.lv->SetSel(5, TRUE);
    EXPECT_EQ(f.lv->GetSel(), 3);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{3}));
}

TEST(MCListViewEx, CtrlAndShiftClicksBuildTheSelectionInOrder) {
    ListFixture f(R"(canSwapItem="0")");
    ASSERT_TRUE(f.lv);
    liststest::Click(f.lv, f.RowPt(1), Qt::ControlModifier);
    liststest::Click(f.lv, f.RowPt(4), Qt::ControlModifier);
    liststest::Click(f.lv, f.RowPt(2), Qt::ControlModifier);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(f.Checked(), (std::vector<int>{1, 2, 4}));
    EXPECT_TRUE(f.events.empty());  // Ctrl clicks end in the list
    liststest::Click(f.lv, f.RowPt(6), Qt::ShiftModifier);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{2, 3, 4, 5, 6}));
    liststest::Pump(20);
    EXPECT_EQ(f.Checked(), (std::vector<int>{2, 3, 4, 5, 6}));
    // Shift upward from the last entry.
    liststest::Click(f.lv, f.RowPt(0), Qt::ShiftModifier);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{6, 5, 4, 3, 2, 1, 0}));
    // Ctrl on a selected row takes it out.
    liststest::Click(f.lv, f.RowPt(3), Qt::ControlModifier);
    EXPECT_FALSE(f.adapter->IsSelected(3));
    EXPECT_FALSE(f.lv->GetItemPanel(3)->GetItemState() & WndState_Check);
}

TEST(MCListViewEx, CtrlShiftClickIsAPlainRowClickWithoutBand) {
    ListFixture f(R"(canSwapItem="0")");
    ASSERT_TRUE(f.lv);
    liststest::Click(f.lv, f.RowPt(1), Qt::ControlModifier);
    liststest::Click(f.lv, f.RowPt(2), Qt::ControlModifier);
    liststest::Press(f.lv, f.RowPt(5), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_FALSE(f.lv->IsBandActive());
    liststest::Release(f.lv, f.RowPt(5), Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(f.lv->GetSel(), 5);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{5}));
    EXPECT_EQ(f.events, (std::vector<Rec>{{EVT_LV_SELCHANGING, -1, 5}, {EVT_LV_SELCHANGED, -1, 5}}));
}

TEST(MCListViewEx, BandBelowTheListScrollsAndExtendsToTheLastVisibleRow) {
    ListFixture f(R"(canSwapItem="0")");
    ASSERT_TRUE(f.lv);
    liststest::Press(f.lv, f.RowPt(1));
    EXPECT_TRUE(f.lv->IsBandActive());
    liststest::Mouse(f.lv, QEvent::MouseMove, f.RowPt(3), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(f.lv->IsAutoScrolling());
    // Below the list: the timer scrolls a line every 10 ms.
    liststest::Mouse(f.lv, QEvent::MouseMove, QPoint(100, 320), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(f.lv->IsAutoScrolling());
    ASSERT_TRUE(liststest::WaitFor([&] { return f.lv->GetScrollPos(TRUE) >= 90; }));
    int last = f.lv->GetVisibleItems().back()->GetItemIndex();
    EXPECT_GE(last, 11);
    const auto& sel = f.adapter->GetSelList();
    ASSERT_FALSE(sel.empty());
    EXPECT_EQ(sel.front(), 1);
    EXPECT_GE(sel.back(), 10);
    // Back inside: scrolling stops at the next move.
    QPoint inside = f.RowPt(last - 1);
    liststest::Mouse(f.lv, QEvent::MouseMove, inside, Qt::NoButton, Qt::LeftButton);
    int pos = f.lv->GetScrollPos(TRUE);
    liststest::Pump(80);
    EXPECT_EQ(f.lv->GetScrollPos(TRUE), pos);
    EXPECT_EQ(f.adapter->GetSelList().back(), last - 1);
    liststest::Release(f.lv, inside);
    EXPECT_FALSE(f.lv->IsBandActive());
    EXPECT_FALSE(f.lv->IsAutoScrolling());
}

TEST(MCListViewEx, DraggingSelectedRowsDropsBeforeTheRowUnderTheCursor) {
    ListFixture f("");  // canSwapItem defaults to on
    ASSERT_TRUE(f.lv);
    liststest::Click(f.lv, f.RowPt(1), Qt::ControlModifier);
    liststest::Click(f.lv, f.RowPt(2), Qt::ControlModifier);
    liststest::Press(f.lv, f.RowPt(2));
    EXPECT_FALSE(f.lv->IsBandActive());
    liststest::Pump(120);
    liststest::Mouse(f.lv, QEvent::MouseMove, f.RowPt(5, 25), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(f.lv->IsDragActive());
    // The drop line is drawn at the bottom of row 5.
    QImage img = f.lv->grab().toImage();
    int bottom = f.lv->GetItemPanel(5)->geometry().bottom();
    EXPECT_EQ(img.pixelColor(50, bottom), QColor(0, 0, 0));
    liststest::Release(f.lv, f.RowPt(5, 25));
    EXPECT_EQ(f.adapter->moves, (std::vector<int>{6}));
    EXPECT_FALSE(f.lv->IsDragActive());
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{1, 2}));  // the adapter did not reorder

    // Upper half of a row targets the row itself; a press and release without
    // moving is a plain click on the row.
    liststest::Press(f.lv, f.RowPt(1));
    liststest::Pump(120);
    liststest::Mouse(f.lv, QEvent::MouseMove, f.RowPt(7, 5), Qt::NoButton, Qt::LeftButton);
    liststest::Release(f.lv, f.RowPt(7, 5));
    EXPECT_EQ(f.adapter->moves, (std::vector<int>{6, 7}));
    liststest::Press(f.lv, f.RowPt(1));
    liststest::Release(f.lv, f.RowPt(1));
    EXPECT_EQ(f.adapter->moves.size(), 2u);
}

TEST(MCListViewEx, ScrollBarSwitchesAndTemplateRule) {
    ListFixture wide(R"(hscrollshow="0" vscrollshow="0")", 40);
    ASSERT_TRUE(wide.lv);
    EXPECT_FALSE(wide.lv->HasScrollBar(TRUE));
    EXPECT_FALSE(wide.lv->HasScrollBar(FALSE));
    EXPECT_EQ(wide.lv->GetHeaderCtrl()->width(), 400);

    // Without a template an adapter is refused.
    auto host = liststest::MakeHost(R"(<SOUI name="d" width="200" height="200"><root>
      <mclistviewex name="lv" pos="0,0,-0,-0"><header2 name="h"><items><item>a</item></items></header2></mclistviewex>
    </root></SOUI>)");
    auto* lv = host->FindChildByName2<SMCListViewEx>(L"lv");
    ASSERT_TRUE(lv);
    auto* a = new TextAdapter(3);
    EXPECT_FALSE(lv->SetAdapter(a));
    a->Release();

    // Colours: an empty value is refused and leaves the colour.
    EXPECT_EQ(wide.lv->SetAttribute(L"colorSwapLine", L""), E_FAIL);
    EXPECT_EQ(wide.lv->GetSwapLineColor(), 0xFF000000u);
    EXPECT_EQ(wide.lv->SetAttribute(L"colorDropBk", L"#00ff0080"), S_OK);
    EXPECT_EQ(wide.lv->GetDropBkColor(), RGBA(0, 255, 0, 0x80));
}

TEST(MCListViewEx, EnsureVisibleScrollsOnlyWhenTheRowIsOutside) {
    ListFixture f(R"(canSwapItem="0")", 30);
    ASSERT_TRUE(f.lv);
    EXPECT_FALSE(f.lv->EnsureVisible(-1));
    EXPECT_TRUE(f.lv->EnsureVisible(3));
    EXPECT_EQ(f.lv->GetScrollPos(TRUE), 0);
    f.lv->EnsureVisible(20);  // bottom of row 20 at the bottom edge
    EXPECT_EQ(f.lv->GetScrollPos(TRUE), 21 * 30 - 270);
    EXPECT_TRUE(f.lv->GetItemPanel(20));
    f.lv->EnsureVisible(25, TRUE, TRUE);
    EXPECT_EQ(f.lv->GetScrollPos(TRUE), std::min(25 * 30, 30 * 30 - 270));
    // Data changes: rows follow the adapter, a selection past the end is dropped.
    f.lv->SetSel(28);
    f.adapter->texts.resize(5);
    f.adapter->notifyDataSetChanged();
    EXPECT_EQ(f.lv->GetSel(), -1);
    EXPECT_EQ(f.lv->GetVisibleItems().size(), 5u);
    EXPECT_EQ(f.lv->GetScrollPos(TRUE), 0);
}

TEST(MCListViewEx2, AnEditorInARowKeepsTheMouseUntilRelease) {
    ListFixture f(R"(canSwapItem="0")", 20, "mclistviewex2", R"(<edit name="col3" pos="300,5,380,25"/>)");
    ASSERT_TRUE(f.lv);
    SItemPanel* row2 = f.lv->GetItemPanel(2);
    ASSERT_TRUE(row2);
    SWindow* edit = row2->FindChildByName(L"col3");
    ASSERT_TRUE(edit);
    QPoint onEdit = edit->mapTo(f.lv, QPoint(10, 10));
    liststest::Press(f.lv, onEdit);
    EXPECT_EQ(static_cast<SMCListViewEx2*>(f.lv)->GetCaptureRow(), row2);
    // Moving over other rows selects nothing more: the editor has the mouse.
    liststest::Mouse(edit, QEvent::MouseMove, edit->mapFrom(f.lv, f.RowPt(6)), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{2}));
    liststest::Mouse(edit, QEvent::MouseButtonRelease, edit->mapFrom(f.lv, f.RowPt(6)), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(static_cast<SMCListViewEx2*>(f.lv)->GetCaptureRow(), nullptr);
    EXPECT_FALSE(f.lv->IsBandActive());
    EXPECT_EQ(f.lv->GetSel(), 2);  // the row that had press and release
    EXPECT_EQ(f.adapter->GetSelList(), (std::vector<int>{2}));

    // The plain list has no such rule: the same press and move run a band.
    ListFixture g(R"(canSwapItem="0")", 20, "mclistviewex", R"(<edit name="col3" pos="300,5,380,25"/>)");
    SWindow* edit2 = g.lv->GetItemPanel(2)->FindChildByName(L"col3");
    liststest::Press(g.lv, edit2->mapTo(g.lv, QPoint(10, 10)));
    liststest::Mouse(edit2, QEvent::MouseMove, edit2->mapFrom(g.lv, g.RowPt(6)), Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(g.adapter->GetSelList(), (std::vector<int>{2, 3, 4, 5, 6}));
    liststest::Mouse(edit2, QEvent::MouseButtonRelease, edit2->mapFrom(g.lv, g.RowPt(6)), Qt::LeftButton, Qt::NoButton);
}

}  // namespace
