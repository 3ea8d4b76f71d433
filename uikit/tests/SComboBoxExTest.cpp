// The extended combo box and its list: drop-down placement rules, the order
// of the selection events, and the list box's attribute rules.
#include "uikit/SComboBoxEx.h"
#include "uikit/SListBoxEx.h"
#include "uikit/tests/ListsTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

namespace {

std::string ComboLayout(const std::string& attrs) {
    return R"(<SOUI name="dlg_combo" width="400" height="300"><root>
  <comboboxEx name="cb" pos="20,20,@150,@30" )" +
           attrs + R"(>
    <liststyle itemHeight="30" margin="4,4,4,4" colorItemSelBkgnd="#ddeeff" dotted="1" dottedMode="middle"/>
    <items><item text="one"/><item text="two"/><item text="three"/><item text="four"/><item text="five"/>
      <item text="a rather long name of a recording device that does not fit"/></items>
  </comboboxEx></root></SOUI>)";
}

TEST(SComboBoxEx, DropDownTakesTheMinimumWidthMarginsAndOffset) {
    auto host = liststest::MakeHost(ComboLayout(R"(dropDwonMinWidth="180" dropDwonOffsetY="5")"));
    ASSERT_TRUE(host);
    auto* cb = host->FindChildByName2<SComboBoxEx>(L"cb");
    ASSERT_TRUE(cb && cb->GetListBox());
    EXPECT_EQ(cb->GetCount(), 6);
    EXPECT_EQ(cb->GetListBox()->GetCount(), 6);
    QPoint origin = cb->mapToGlobal(QPoint(0, 0));
    CRect rc = cb->GetDropDownRect();
    EXPECT_EQ(rc.Width(), 180 + 8);
    EXPECT_EQ(rc.left, origin.x() - 4);
    EXPECT_EQ(rc.top, origin.y() + 30 + 5);
    EXPECT_EQ(rc.Height(), 6 * 30 + 8);  // no drop height: every item shows
    cb->DropDown();
    ASSERT_TRUE(cb->IsDropdown());
    EXPECT_FALSE(cb->GetListBox()->HasScrollBar(TRUE));
    cb->CloseUp();

    // A maximum narrower than the combo narrows it; a set drop height limits the list.
    auto h2 = liststest::MakeHost(ComboLayout(R"(dropDwonMaxWidth="100" dropHeight="90")"));
    auto* cb2 = h2->FindChildByName2<SComboBoxEx>(L"cb");
    EXPECT_EQ(cb2->GetDropDownRect().Width(), 108);
    EXPECT_EQ(cb2->GetDropDownRect().Height(), 90);
}

TEST(SComboBoxEx, AChoiceInTheListClosesItThenFiresChangedThenChanging) {
    auto host = liststest::MakeHost(ComboLayout(""));
    auto* cb = host->FindChildByName2<SComboBoxEx>(L"cb");
    ASSERT_TRUE(cb);
    std::vector<std::string> order;
    cb->GetEventSet()->subscribeEvent(
        EVT_CB_SELCHANGE, Subscriber([&](EventArgs* e) {
            order.push_back("change " + std::to_string(cb->GetCurSel()) + (cb->IsDropdown() ? " open" : ""));
            return false;
        }));
    cb->GetEventSet()->subscribeEvent(
        EVT_CB_SELCHANGING, Subscriber([&](EventArgs* e) {
            auto* x = static_cast<EventCBSelChanging*>(e);
            order.push_back("changing " + std::to_string(x->nOldSel) + ">" + std::to_string(x->nNewSel) + " at " +
                            std::to_string(cb->GetCurSel()) + (cb->IsDropdown() ? " open" : ""));
            return false;
        }));
    EXPECT_TRUE(cb->SetCurSel(1));  // by code: no event
    EXPECT_TRUE(order.empty());
    cb->DropDown();
    SListBoxEx* lb = cb->GetListBox();
    liststest::Click(lb, QPoint(40, 4 + 2 * 30 + 15));
    // Closed before the handlers run: one may open a modal dialog.
    EXPECT_EQ(order, (std::vector<std::string>{"change 2", "changing 1>2 at 2"}));
    EXPECT_EQ(cb->GetCurSel(), 2);
    EXPECT_EQ(cb->GetWindowText(), L"three");
    EXPECT_FALSE(cb->IsDropdown());
    // A press below the last item changes nothing.
    cb->DropDown();
    liststest::Click(lb, QPoint(40, 6 * 30 + 6));
    EXPECT_EQ(cb->GetCurSel(), 2);
    EXPECT_EQ(order.size(), 2u);
    cb->CloseUp();
    cb->ResetContent();
    EXPECT_EQ(cb->GetCurSel(), -1);
    EXPECT_EQ(lb->GetCount(), 0);
}

TEST(SListBoxEx, AttributeRulesDesiredSizeAndEllipsis) {
    auto host = liststest::MakeHost(ComboLayout(""));
    auto* cb = host->FindChildByName2<SComboBoxEx>(L"cb");
    SListBoxEx* lb = cb->GetListBox();
    ASSERT_TRUE(lb);
    EXPECT_EQ(lb->SetAttribute(L"imageType", L"Check"), E_INVALIDARG);  // spelled exactly
    EXPECT_EQ(lb->SetAttribute(L"imageType", L"radio"), S_OK);
    EXPECT_EQ(lb->GetImageType(), SListBoxEx::kRadio);
    EXPECT_EQ(lb->SetAttribute(L"iconSize", L"16,16,16"), E_INVALIDARG);
    EXPECT_EQ(lb->SetAttribute(L"itemPadding", L"1,2,3"), E_INVALIDARG);
    EXPECT_EQ(lb->SetAttribute(L"itemPadding", L"1,2,3,4"), S_OK);
    EXPECT_EQ(lb->GetItemPadding(), CRect(1, 2, 3, 4));
    EXPECT_EQ(lb->SetAttribute(L"colorHoverText", L""), E_FAIL);
    EXPECT_EQ(lb->GetHoverTextColor(), CR_INVALID);
    CSize want = lb->GetDesiredSize();
    EXPECT_EQ(want.cy, 6 * 30 + 8);
    EXPECT_GT(want.cx, lb->MeasureText(L"a rather long name of a recording device that does not fit").cx);
    // Middle ellipsis keeps both ends of a long text.
    SStringW longText = lb->GetText(5);
    SStringW fit = lb->FitText(longText, 120);
    EXPECT_LT(fit.size(), longText.size());
    EXPECT_EQ(fit.front(), longText.front());
    EXPECT_EQ(fit.back(), longText.back());
    EXPECT_EQ(lb->FitText(L"one", 120), L"one");
}

}  // namespace
