// The extended tile view: evenly spread columns, Ctrl multi-selection and
// the lose-selection events.
#include "uikit/STileViewEx.h"
#include "uikit/tests/ListsTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

namespace {

class TileAdapter : public TObjRefImpl<LvAdatperImpl<ILvAdapter>> {
public:
    explicit TileAdapter(int n) : count(n) {}
    int getCount() override { return count; }
    void getView(int position, SWindow* pItem, pugi::xml_node) override {
        if (SWindow* t = pItem->FindChildByName(L"title")) t->SetWindowText(L"window " + std::to_wstring(position));
    }
    int count;
};

struct TileFixture {
    std::unique_ptr<SHostWnd> host;
    STileViewEx* tv = nullptr;
    TileAdapter* adapter = new TileAdapter(8);
    std::vector<int> lost;
    std::vector<std::pair<int, int>> changed;
    explicit TileFixture(const std::string& attrs, int width = 600) {
        host = liststest::MakeHost(R"(<SOUI name="dlg_tiles" width=")" + std::to_string(width) +
                                   R"(" height="400"><root><tileviewex name="tv" pos="0,0,-0,-0" marginSize="24" )" +
                                   attrs + R"(><template itemWidth="120" itemHeight="146" colorSelected="#cce0ff">
            <text name="title" pos="0,120,-0,-0"/></template></tileviewex></root></SOUI>)");
        if (!host) return;
        tv = host->FindChildByName2<STileViewEx>(L"tv");
        if (!tv) return;
        tv->SetAdapter(adapter);
        tv->GetEventSet()->subscribeEvent(EVT_TV_LOSESEL, Subscriber([this](EventArgs* e) {
                                              lost.push_back(static_cast<EventTvLoseSel*>(e)->iItem);
                                              return false;
                                          }));
        tv->GetEventSet()->subscribeEvent(EVT_TILE_SELCHANGED, Subscriber([this](EventArgs* e) {
                                              auto* x = static_cast<EventTVSelChanged*>(e);
                                              changed.emplace_back(x->iOldSel, x->iNewSel);
                                              return false;
                                          }));
    }
    ~TileFixture() { adapter->Release(); }
    void ClickTile(int i, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        SItemPanel* p = tv->GetItemPanel(i);
        ASSERT_TRUE(p);
        liststest::Click(tv, p->geometry().center(), mods);
    }
};

TEST(STileViewEx, ColumnsSpreadEvenlyAndFollowTheWidth) {
    TileFixture f("");
    ASSERT_TRUE(f.tv);
    EXPECT_EQ(f.tv->GetLocator()->GetMargin(), 24);
    EXPECT_EQ(f.tv->GetLocator()->GetColumns(), 4);
    EXPECT_EQ(f.tv->GetItemPanel(1)->geometry(), QRect(24 + 144, 24, 120, 146));
    f.host->MoveWindow(40, 40, 900, 400);
    liststest::Pump(30);
    f.host->UpdateLayout();
    EXPECT_EQ(f.tv->GetLocator()->GetMargin(), 25);
    EXPECT_EQ(f.tv->GetLocator()->GetColumns(), 6);
    EXPECT_EQ(f.tv->GetItemPanel(5)->geometry().left(), 5 * 145 + 25);
    EXPECT_EQ(f.tv->GetItemPanel(6)->geometry().top(), 146 + 25 + 25);
    // The division's remainder stays on the right: 900 - 6 x 120 - 6 x 25.
    EXPECT_EQ(900 - f.tv->GetItemPanel(5)->geometry().right() - 1, 30);

    TileFixture fixed(R"(horizontalCenter="0")", 900);
    EXPECT_EQ(fixed.tv->GetLocator()->GetMargin(), 24);
    EXPECT_EQ(fixed.tv->GetItemPanel(1)->geometry().left(), 24 + 144);
}

TEST(STileViewEx, CtrlClickBuildsAndTrimsTheSelection) {
    TileFixture f("");
    ASSERT_TRUE(f.tv);
    f.ClickTile(3);
    f.ClickTile(5, Qt::ControlModifier);
    EXPECT_EQ(f.tv->GetSelection(), (std::vector<int>{3, 5}));
    f.ClickTile(3, Qt::ControlModifier);
    EXPECT_EQ(f.tv->GetSelection(), (std::vector<int>{5}));
    EXPECT_EQ(f.tv->GetSel(), 5);
    EXPECT_EQ(f.lost, (std::vector<int>{3}));
    EXPECT_FALSE(f.tv->GetItemPanel(3)->GetItemState() & WndState_Check);
    EXPECT_TRUE(f.tv->GetItemPanel(5)->GetItemState() & WndState_Check);

    // A plain click clears the others, each reported, then selects alone.
    f.ClickTile(4, Qt::ControlModifier);
    f.ClickTile(6, Qt::ControlModifier);
    f.lost.clear();
    f.ClickTile(2);
    EXPECT_EQ(f.lost, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(f.tv->GetSelection(), (std::vector<int>{2}));
    EXPECT_EQ(f.changed.back(), std::make_pair(6, 2));
}

TEST(STileViewEx, CancelledSelectionKeepsEverything) {
    TileFixture f("");
    ASSERT_TRUE(f.tv);
    f.ClickTile(1);
    f.ClickTile(2, Qt::ControlModifier);
    f.tv->GetEventSet()->subscribeEvent(EVT_TILE_SELCHANGING, Subscriber(+[](EventArgs* e) {
                                            static_cast<EventTVSelChanging*>(e)->bCancel = true;
                                            return true;
                                        }));
    f.lost.clear();
    f.ClickTile(4);
    EXPECT_EQ(f.tv->GetSel(), 2);
    EXPECT_EQ(f.tv->GetSelection(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(f.lost.empty());
}

}  // namespace
