// The tab control with scrolled pages: selection and scrolling in step,
// events once per change, keys, and the attribute rules.
#include "uikit/STabCtrlEx.h"
#include "uikit/tests/ListsTestUtil.h"

#include <QKeyEvent>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

std::string TabLayout(const std::string& attrs) {
    return R"(<SOUI name="dlg_tabs" width="400" height="300"><root>
  <tabctrlex name="tab" pos="0,0,-0,-0" )" +
           attrs + R"(><pages>
    <pageex title="Output" desireSize="300,200"><text pos="0,0" text="first"/></pageex>
    <pageex title="Video" desireSize="300,300"/>
    <page title="not a pageex"/>
    <pageex title="Other" desireSize="300,100"/>
  </pages></tabctrlex></root></SOUI>)";
}

struct TabFixture {
    std::unique_ptr<SHostWnd> host;
    STabCtrlEx* tab = nullptr;
    std::vector<std::pair<int, int>> changing, changed;
    explicit TabFixture(const std::string& attrs) {
        host = liststest::MakeHost(TabLayout(attrs));
        if (!host) return;
        tab = host->FindChildByName2<STabCtrlEx>(L"tab");
        if (!tab) return;
        tab->GetEventSet()->subscribeEvent(EVT_TAB_SELCHANGING, Subscriber([this](EventArgs* e) {
                                               auto* x = static_cast<EventTabSelChanging*>(e);
                                               changing.emplace_back(x->uOldSel, x->uNewSel);
                                               return false;
                                           }));
        tab->GetEventSet()->subscribeEvent(EVT_TAB_SELCHANGED, Subscriber([this](EventArgs* e) {
                                               auto* x = static_cast<EventTabSelChanged*>(e);
                                               changed.emplace_back(x->uOldSel, x->uNewSel);
                                               return false;
                                           }));
        host->UpdateLayout();
    }
    int Top() const { return tab->GetScrollView()->GetViewOrigin().y; }
};

using Pairs = std::vector<std::pair<int, int>>;

TEST(STabCtrlEx, SelectingScrollsAndScrollingSelectsWithOnePairOfEvents) {
    TabFixture f(R"(tabWidth="100" tabHeight="30")");
    ASSERT_TRUE(f.tab);
    ASSERT_EQ(f.tab->GetItemCount(), 3);  // only "pageex" elements are pages
    EXPECT_EQ(f.tab->GetCurSel(), 0);
    EXPECT_EQ(f.tab->GetScrollView()->geometry(), QRect(100, 0, 300, 300));
    EXPECT_EQ(f.tab->GetItem(0)->height(), 200);
    EXPECT_EQ(f.tab->GetItem(2)->height(), 300);  // the last page stretched to the view
    EXPECT_TRUE(f.tab->SetCurSel(1));
    EXPECT_EQ(f.Top(), 200);
    EXPECT_EQ(f.changing, (Pairs{{0, 1}}));
    EXPECT_EQ(f.changed, (Pairs{{0, 1}}));
    EXPECT_FALSE(f.tab->SetCurSel(1));  // already current
    EXPECT_FALSE(f.tab->SetCurSel(3));
    EXPECT_TRUE(f.tab->SetCurSel(2));
    EXPECT_EQ(f.Top(), 500);  // the stretched last page reaches the top
    // Scrolling by hand: the page at the top becomes current.
    f.changing.clear(), f.changed.clear();
    f.tab->GetScrollView()->SetViewOrigin(CPoint(0, 150));
    EXPECT_EQ(f.tab->GetCurSel(), 0);
    f.tab->GetScrollView()->SetViewOrigin(CPoint(0, 201));
    EXPECT_EQ(f.tab->GetCurSel(), 1);
    EXPECT_EQ(f.changing, (Pairs{{2, 0}, {0, 1}}));
    EXPECT_EQ(f.changed, (Pairs{{2, 0}, {0, 1}}));
    // A tab click selects and scrolls.
    liststest::Click(f.tab, QPoint(50, 75));
    EXPECT_EQ(f.tab->GetCurSel(), 2);
    EXPECT_EQ(f.Top(), 500);
}

TEST(STabCtrlEx, KeysWrapAroundAndCancelKeepsTheTab) {
    TabFixture f(R"(tabWidth="100" tabHeight="30")");
    ASSERT_TRUE(f.tab);
    auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(f.tab, &e);
    };
    key(Qt::Key_Left);
    EXPECT_EQ(f.tab->GetCurSel(), 2);
    key(Qt::Key_Down);
    EXPECT_EQ(f.tab->GetCurSel(), 0);
    key(Qt::Key_End);
    EXPECT_EQ(f.tab->GetCurSel(), 2);
    key(Qt::Key_Home);
    EXPECT_EQ(f.tab->GetCurSel(), 0);
    f.tab->GetEventSet()->subscribeEvent(EVT_TAB_SELCHANGING, Subscriber(+[](EventArgs* e) {
                                             static_cast<EventTabSelChanging*>(e)->bCancel = true;
                                             return true;
                                         }));
    EXPECT_FALSE(f.tab->SetCurSel(1));
    EXPECT_EQ(f.tab->GetCurSel(), 0);
    EXPECT_EQ(f.Top(), 0);
}

TEST(STabCtrlEx, ZeroSizedStripAndAttributeRules) {
    TabFixture f(R"(tabWidth="0" tabHeight="0" autoItemHead="1")");
    ASSERT_TRUE(f.tab);
    EXPECT_TRUE(f.tab->GetTabRect(0).IsRectEmpty());
    EXPECT_EQ(f.tab->GetScrollView()->geometry().left(), 0);
    EXPECT_TRUE(f.tab->SetCurSel(1));
    f.tab->GetScrollView()->SetViewOrigin(CPoint(0, 260));
    EXPECT_EQ(f.tab->GetCurSel(), 1);
    // Reselect: choosing the current tab brings its page back to the top, without events.
    size_t events = f.changed.size();
    EXPECT_TRUE(f.tab->SetCurSel(1));
    EXPECT_EQ(f.Top(), 200);
    EXPECT_EQ(f.changed.size(), events);

    EXPECT_EQ(f.tab->SetAttribute(L"textDir", L"vert"), S_OK);
    EXPECT_TRUE(f.tab->IsVerticalText());
    EXPECT_EQ(f.tab->SetAttribute(L"textDir", L"sideways"), E_INVALIDARG);
    EXPECT_TRUE(f.tab->IsVerticalText());
    EXPECT_EQ(f.tab->GetItem(0)->SetAttribute(L"desireSize", L"10"), E_INVALIDARG);
    // Removing the current page selects the requested one, clamped.
    EXPECT_TRUE(f.tab->RemoveItem(1, 9));
    EXPECT_EQ(f.tab->GetItemCount(), 2);
    EXPECT_EQ(f.tab->GetCurSel(), 1);
    EXPECT_EQ(f.tab->InsertItem(SStringW(LR"(<pageex title="New" desireSize="10,50"/>)"), 0), 0);
    EXPECT_EQ(f.tab->GetCurSel(), 2);
    EXPECT_EQ(f.tab->GetItem(0)->GetTitle(), L"New");
    EXPECT_EQ(f.tab->InsertItem(SStringW(L"<pageex")), -1);
}

}  // namespace
