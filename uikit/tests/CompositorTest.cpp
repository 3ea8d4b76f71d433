// Translucency only where a compositing manager runs: the mask is a child
// overlay of its owner without one and a translucent window of its own with
// one; the toast fades only with one.
#include "platform/soui/SApp.h"
#include "uikit/SDlgTipChina.h"
#include "uikit/SDlgToast.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

struct MaskSeen {
    bool shown = false, child = false, translucent = false;
    CRect rect;
};

MaskSeen RunTipOver(SHostWnd& owner) {
    SDlgTipChina tip(L"T", L"OK", L"");
    tip.AddLine(L"over the owner");
    MaskSeen seen;
    QTimer::singleShot(300, [&] {
        if (SHostWnd* m = tip.GetMask()) {
            seen.shown = true;
            seen.child = m->GetHostWidget()->parentWidget() != nullptr;
            seen.translucent = m->GetHostWidget()->testAttribute(Qt::WA_TranslucentBackground);
            seen.rect = m->GetWindowRect();
        }
        tip.CloseDialog();
    });
    tip.DoModal(owner.m_hWnd);
    return seen;
}

TEST(Compositor, MaskAndToastFollowWhetherACompositorRuns) {
    auto& app = SApplication::getSingleton();
    ASSERT_FALSE(app.HasCompositor());
    SHostWnd owner;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(owner, 150, 120, 420, 300));
    CRect grown = owner.GetWindowRect();
    grown.InflateRect(7, 7, 7, 7);

    MaskSeen plain = RunTipOver(owner);
    EXPECT_TRUE(plain.shown);
    EXPECT_TRUE(plain.child);
    EXPECT_FALSE(plain.translucent);
    EXPECT_EQ(plain.rect, grown);

    QProcess compositor;
    compositor.start("xcompmgr", {});
    ASSERT_TRUE(compositor.waitForStarted(5000));
    ASSERT_TRUE(WaitFor([&] { return app.HasCompositor(); }, 5000));

    MaskSeen composited = RunTipOver(owner);
    EXPECT_TRUE(composited.shown);
    EXPECT_FALSE(composited.child);
    EXPECT_TRUE(composited.translucent);
    EXPECT_EQ(composited.rect, grown);

    // The fade reaches the window only now.
    SDlgToast toast;
    toast.Show(L"fading", L"");
    for (int i = 0; i < 90; ++i) toast.SendMessage(WM_TIMER, SDlgToastBase::kTimer);
    EXPECT_EQ(toast.GetFadeAlpha(), 127);  // remaining 100 of 200
    EXPECT_NEAR(toast.GetHostWidget()->windowOpacity(), 127 / 255.0, 0.01);
    toast.DestroyWindow();

    compositor.terminate();
    compositor.waitForFinished(5000);
    EXPECT_TRUE(WaitFor([&] { return !app.HasCompositor(); }, 5000));
    owner.DestroyWindow();
}

}  // namespace
