// The adapter base's ordered selection, driven as the list drives it.
#include "uikit/tests/ListsTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;
using liststest::CountingObserver;
using liststest::TextAdapter;

namespace {

using Sel = std::vector<int>;

struct Fixture {
    TextAdapter* adapter = new TextAdapter(10);
    CountingObserver* observer = new CountingObserver;
    Fixture() { adapter->registerDataSetObserver(observer); }
    ~Fixture() {
        adapter->Release();
        observer->Release();
    }
};

TEST(McAdapterBaseEx, RangeGesturesListTheRangeFromTheirStartTowardsTheItem) {
    struct Step {
        const char* name;
        std::function<void(SMcAdapterBaseEx&)> run;
        Sel expected;
        int notifications;  // invalidations sent by the whole sequence
    };
    const std::vector<Step> cases = {
        {"shift from the last of {5} to 2", [](SMcAdapterBaseEx& a) { a.SetSingleSel(5), a.SelectRangeFromLast(2); },
         Sel{5, 4, 3, 2}, 2},
        {"shift upward after toggles takes the last toggled",
         [](SMcAdapterBaseEx& a) { a.ToggleSel(1), a.ToggleSel(6), a.ToggleSel(3), a.SelectRangeFromLast(5); },
         Sel{3, 4, 5}, 1},
        {"shift on an empty selection does nothing", [](SMcAdapterBaseEx& a) { a.SelectRangeFromLast(4); }, Sel{}, 0},
        {"band from anchor 3 to 7", [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(3), a.SelectRangeFromAnchor(7); },
         Sel{3, 4, 5, 6, 7}, 2},
        {"the anchor stays: a later band to 1 runs downward from 3",
         [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(3), a.SelectRangeFromAnchor(7), a.SelectRangeFromAnchor(1); },
         Sel{3, 2, 1}, 3},
        {"band back onto the anchor selects it alone",
         [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(3), a.SelectRangeFromAnchor(6), a.SelectRangeFromAnchor(3); },
         Sel{3}, 3},
        {"band begun on empty space reaching the last item",
         [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(-1), a.SelectRangeFromAnchor(9); }, Sel{9}, 2},
        {"then back up to 4 runs from the last item",
         [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(-1), a.SelectRangeFromAnchor(9), a.SelectRangeFromAnchor(4); },
         Sel{9, 8, 7, 6, 5, 4}, 3},
        {"band from empty space to a middle item starts at the last",
         [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(-1), a.SelectRangeFromAnchor(7); }, Sel{9, 8, 7}, 2},
        {"band to -1 does nothing", [](SMcAdapterBaseEx& a) { a.SelectAndAnchor(2), a.SelectRangeFromAnchor(-1); },
         Sel{2}, 1},
    };
    for (const auto& c : cases) {
        Fixture f;
        c.run(*f.adapter);
        EXPECT_EQ(f.adapter->GetSelList(), c.expected) << c.name;
        EXPECT_EQ(f.observer->invalidated, c.notifications) << c.name;
        EXPECT_EQ(f.observer->changed, 0) << c.name;
    }
}

TEST(McAdapterBaseEx, ToggleKeepsOrderAndIsSilent) {
    Fixture f;
    f.adapter->ToggleSel(4);
    f.adapter->ToggleSel(2);
    f.adapter->ToggleSel(7);
    EXPECT_EQ(f.adapter->GetSelList(), (Sel{4, 2, 7}));
    f.adapter->ToggleSel(2);
    EXPECT_EQ(f.adapter->GetSelList(), (Sel{4, 7}));
    EXPECT_FALSE(f.adapter->IsSelected(2));
    f.adapter->ToggleSel(2);
    EXPECT_EQ(f.adapter->GetSelList(), (Sel{4, 7, 2}));  // same items, the toggled one last
    EXPECT_EQ(f.observer->invalidated, 0);
    f.adapter->ClearSel();
    EXPECT_TRUE(f.adapter->GetSelList().empty());
    EXPECT_EQ(f.observer->invalidated, 0);
    f.adapter->SelectAndAnchor(6);
    EXPECT_EQ(f.adapter->GetAnchor(), 6);
    EXPECT_EQ(f.observer->invalidated, 1);
}

TEST(McAdapterBaseEx, DropMovesOnlyOntoAnUnselectedTarget) {
    Fixture f;
    f.adapter->SetSingleSel(2);
    f.adapter->ToggleSel(3);
    int before = f.observer->invalidated;
    f.adapter->DropSelection(3);   // selected itself
    f.adapter->DropSelection(-1);  // outside every item
    EXPECT_TRUE(f.adapter->moves.empty());
    EXPECT_EQ(f.observer->invalidated, before);
    f.adapter->DropSelection(6);
    EXPECT_EQ(f.adapter->moves, (std::vector<int>{6}));
    EXPECT_EQ(f.observer->invalidated, before + 1);
}

TEST(McAdapterBaseEx, ObserversAreHeldOnceAndReleased) {
    auto* a = new TextAdapter(3);
    auto* o = new CountingObserver;
    a->registerDataSetObserver(o);
    a->registerDataSetObserver(o);
    EXPECT_EQ(o->GetRefCount(), 2);
    EXPECT_EQ(a->ObserverCount(), 1u);
    a->notifyDataSetChanged();
    EXPECT_EQ(o->changed, 1);
    a->unregisterDataSetObserver(o);
    EXPECT_EQ(o->GetRefCount(), 1);
    a->notifyDataSetChanged();
    EXPECT_EQ(o->changed, 1);
    a->registerDataSetObserver(o);
    a->Release();  // the adapter goes and drops its reference
    EXPECT_EQ(o->GetRefCount(), 1);
    o->Release();
}

TEST(McAdapterBaseEx, HeaderSortRequestIsRefused) {
    Fixture f;
    UINT flags[5] = {0, 1, 2, 0, 0};
    EXPECT_FALSE(f.adapter->OnSort(1, flags, 5));
    EXPECT_EQ(f.adapter->getItemViewType(0, 0), 0);
    EXPECT_EQ(f.adapter->getViewTypeCount(), 1);
    EXPECT_FALSE(f.adapter->isEmpty());
    TextAdapter* empty = new TextAdapter(0);
    EXPECT_TRUE(empty->isEmpty());
    empty->Release();
}

}  // namespace
