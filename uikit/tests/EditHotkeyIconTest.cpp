// The editing-state edit, the hot-key field and the icon control in a real
// X server, with real focus.
#include "uikit/SCtrlEditEx.h"
#include "uikit/SCtrlHotkeyEx.h"
#include "uikit/SCtrlIConEx.h"
#include "uikit/tests/UikitTestUtil.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace SOUI;

namespace {

std::unique_ptr<SHostWnd> ActiveHost(const char* xml) {
    auto host = uitest::MakeHost(xml);
    if (!host) return nullptr;
    host->GetHostWidget()->activateWindow();
    if (!QTest::qWaitForWindowActive(host->GetHostWidget())) return nullptr;
    return host;
}

}  // namespace

TEST(CtrlEditEx, FocusOutsideClickAndAcceleratorDriveTheEditingState) {
    auto host = ActiveHost(R"(<SOUI width="300" height="120"><root>
      <edit2 name="ed" pos="10,10,200,40" accel="enter"/>
      <edit2 name="plain" pos="10,50,200,80"/>
      <text name="other" pos="10,90,200,110" text="elsewhere" msgTransparent="0"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* ed = host->FindChildByName2<SCtrlEditEx>(L"ed");
    auto* plain = host->FindChildByName2<SCtrlEditEx>(L"plain");
    SWindow* other = host->FindChildByName(L"other");
    ASSERT_TRUE(ed && plain && other);
    EXPECT_TRUE(ed->GetAccel().IsValid());
    EXPECT_FALSE(plain->GetAccel().IsValid());
    // The active window may have given the first field the focus already.
    plain->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return plain->IsEditing() && !ed->IsEditing(); }));
    uitest::Recorder<SEvtEditStateChanged> states(ed);

    ed->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return ed->IsEditing(); }));
    ASSERT_EQ(states.got.size(), 1u);
    EXPECT_TRUE(states.got[0].bEditing);
    EXPECT_TRUE(ed->IsChecked());

    // A press outside the field ends the editing (and is not swallowed).
    kittest::SendMouse(other, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(other, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(states.got.size(), 2u);
    EXPECT_FALSE(states.got[1].bEditing);
    EXPECT_FALSE(ed->IsEditing());
    EXPECT_FALSE(ed->IsChecked());

    // Enter, the field's accelerator, ends it too.
    ed->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return ed->IsEditing(); }));
    QWidget* editor = QApplication::focusWidget();
    ASSERT_TRUE(editor);
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(kittest::WaitFor([&] { return !ed->IsEditing(); }));
    EXPECT_FALSE(states.got.back().bEditing);
    EXPECT_EQ(states.got.size(), 4u);

    // Without an accelerator Enter leaves the field in editing.
    uitest::Recorder<SEvtEditStateChanged> plainStates(plain);
    plain->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return plain->IsEditing(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    kittest::Pump(50);
    EXPECT_TRUE(plain->IsEditing());
    EXPECT_EQ(plainStates.got.size(), 1u);
    // A press inside the field keeps it.
    kittest::SendMouse(plain, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_TRUE(plain->IsEditing());
    host.reset();  // its focus change still reaches the recorders
}

TEST(CtrlHotkeyEx, ReportsEntryAndStoresTheWindowsForm) {
    auto host = ActiveHost(R"(<SOUI width="300" height="80"><root>
      <edit2 name="first" pos="10,45,200,75"/>
      <hotkeyex name="hk" pos="10,10,200,40"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* hk = host->FindChildByName2<SCtrlHotkeyEx>(L"hk");
    auto* first = host->FindChildByName2<SCtrlEditEx>(L"first");
    ASSERT_TRUE(hk && first);
    first->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return hk->IsFocusedState() == 0 && first->IsEditing(); }));
    uitest::Recorder<SEvtHkStateChanged> states(hk);
    hk->SetFocus();
    ASSERT_TRUE(kittest::WaitFor([&] { return hk->IsFocusedState() == 1; }));
    ASSERT_EQ(states.got.size(), 1u);
    EXPECT_EQ(states.got[0].nState, 1);
    EXPECT_TRUE(hk->IsChecked());

    QTest::keyClick(hk, Qt::Key_F1, Qt::ControlModifier);
    EXPECT_EQ(hk->GetHotKeyValue(), 7340034);  // (VK_F1 << 16) | MOD_CONTROL

    // A release outside the field ends the entry.
    kittest::SendMouse(hk, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    kittest::SendMouse(hk, QEvent::MouseButtonRelease, QPoint(250, 60), Qt::LeftButton, Qt::NoButton);
    ASSERT_TRUE(kittest::WaitFor([&] { return hk->IsFocusedState() == 0; }));
    ASSERT_EQ(states.got.size(), 2u);
    EXPECT_EQ(states.got[1].nState, 0);
    EXPECT_FALSE(hk->IsChecked());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(hk->GetHotKeyValue(), 7340034);
    host.reset();
}

TEST(CtrlIConEx, LoadsAtTheScaledSizeAndNeverEnlarges) {
    auto host = uitest::MakeHost(R"(<SOUI width="200" height="80"><root>
      <iconex name="ic" pos="10,10,74,74" src2="ICON_LOGO:24"/>
      <iconex name="small" pos="100,10,116,34" src2="ICON_LOGO:32"/>
    </root></SOUI>)");
    ASSERT_TRUE(host);
    auto* ic = host->FindChildByName2<SCtrlIConEx>(L"ic");
    auto* small = host->FindChildByName2<SCtrlIConEx>(L"small");
    ASSERT_TRUE(ic && small);
    EXPECT_EQ(ic->GetIcon().size(), QSize(24, 24));
    EXPECT_EQ(ic->GetSrc2Name(), SStringW(L"ICON_LOGO"));
    // Drawn at its own size, centred in the 64 x 64 control.
    EXPECT_EQ(ic->IconRect(), QRect(20, 20, 24, 24));
    struct Case {
        int scale, px;
    } cases[] = {{150, 36}, {125, 30}, {100, 24}, {200, 48}};
    for (const auto& c : cases) {
        ic->OnScaleChanged(c.scale);
        EXPECT_EQ(ic->GetIcon().size(), QSize(c.px, c.px)) << c.scale;
    }
    // A 32 x 32 icon in a 16 x 24 control: 16 x 16, 4 pixels from the top.
    EXPECT_EQ(small->GetIcon().size(), QSize(32, 32));
    EXPECT_EQ(small->IconRect(), QRect(0, 4, 16, 16));
    QImage shot = small->grab().toImage();
    EXPECT_GT(qAlpha(shot.pixel(8, 12)), 0);
}
