// The extended combo box's drop-down shows an item's full text in the
// program's own tooltip window, below the cursor, and hides it on a click;
// without its own tooltip the toolkit's tip is used.
#include "uikit/SComboBoxEx.h"
#include "uikit/SListBoxEx.h"
#include "uikit/SMgrTooltip.h"
#include "uikit/STooltipCmn.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

const char* kLong = "a rather long name of a recording device that does not fit";

std::string Layout(const char* attrs) {
    return std::string(R"(<SOUI width="300" height="120"><root>
  <comboboxEx name="cb" pos="20,20,@150,@30" )") +
           attrs + R"(>
    <liststyle itemHeight="30" dotted="1"/>
    <items><item text="one"/><item text=")" +
           kLong + R"("/></items>
  </comboboxEx></root></SOUI>)";
}

void MoveOver(QWidget* w, QPoint local) {
    QMouseEvent e(QEvent::MouseMove, QPointF(local), QPointF(w->mapToGlobal(local)), Qt::NoButton, Qt::NoButton,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

}  // namespace

TEST(ComboTip, DropDownItemsShowTheirFullTextInTheProgramsTooltip) {
    SHostWnd host;
    std::string xml = Layout("");
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(host, xml.c_str(), WS_VISIBLE), 0u);
    ASSERT_TRUE(WaitFor([&] { return host.GetHostWidget()->isVisible(); }));
    auto* cb = host.FindChildByName2<SComboBoxEx>(L"cb");
    ASSERT_TRUE(cb && cb->GetListBox());
    SMgrTooltip* mgr = cb->GetDropDownTooltip();
    ASSERT_NE(mgr, nullptr);
    auto* tip = dynamic_cast<STooltipCmn*>(mgr->GetCommonTip());
    ASSERT_NE(tip, nullptr);
    tip->m_showDelay = 300;

    cb->DropDown();
    SListBoxEx* list = cb->GetListBox();
    ASSERT_TRUE(WaitFor([&] { return list->isVisible(); }, 10000));
    QRect item = list->GetItemRect(1);
    QPoint at = item.center();
    MoveOver(list, at);
    MoveOver(list, at + QPoint(2, 0));
    ASSERT_TRUE(WaitFor([&] { return tip->IsWindowVisible() != FALSE; }, 10000));
    EXPECT_EQ(tip->GetTipText(), SStringW(Utf82W(kLong)));
    EXPECT_TRUE(list->toolTip().isEmpty());  // not the toolkit's tip as well
    CRect rc = tip->GetWindowRect();
    QPoint global = list->mapToGlobal(at + QPoint(2, 0));
    EXPECT_EQ(rc.left, global.x());
    EXPECT_EQ(rc.top, global.y() + 24);

    // A press in the list hides it.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(list->mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list, &press);
    EXPECT_FALSE(tip->IsWindowVisible());
    cb->CloseUp();
    host.DestroyWindow();
}

TEST(ComboTip, WithoutItsOwnTooltipTheToolkitTipShowsTheText) {
    SHostWnd host;
    std::string xml = Layout(R"(cusToolTip="0")");
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(host, xml.c_str(), WS_VISIBLE), 0u);
    auto* cb = host.FindChildByName2<SComboBoxEx>(L"cb");
    ASSERT_TRUE(cb && cb->GetListBox());
    EXPECT_EQ(cb->GetDropDownTooltip(), nullptr);
    cb->DropDown();
    SListBoxEx* list = cb->GetListBox();
    MoveOver(list, list->GetItemRect(1).center());
    EXPECT_EQ(list->toolTip(), QString::fromUtf8(kLong));
    cb->CloseUp();
    host.DestroyWindow();
}
