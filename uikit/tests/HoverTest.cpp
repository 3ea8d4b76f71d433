// The hover pop-up closes on a release outside it, observed from the X
// server's raw events, without taking the click from the window under it.
#include "uikit/SDlgHoverBase.h"
#include "uikit/tests/BasesTestUtil.h"

#include <QApplication>
#include <QMouseEvent>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

using namespace SOUI;
using ombrilo::uikit::test::WaitFor;

namespace {

bool Xdotool(const QStringList& args) { return QProcess::execute("xdotool", args) == 0; }

// Presses that reach any widget of one window.
class Presses : public QObject {
public:
    explicit Presses(QWidget* w) : window(w) {}
    QWidget* window;
    int count = 0;
    bool eventFilter(QObject* o, QEvent* e) override {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::MouseButtonPress && w && w->window() == window) ++count;
        return false;
    }
};

TEST(HoverPopup, ReleasesOutsideCloseItWith1WhileTheClickStillReachesTheOtherWindow) {
    SHostWnd other;
    ASSERT_TRUE(ombrilo::uikit::test::ShowPlainWindow(other, 1000, 500, 200, 150));
    Presses presses(other.GetHostWidget());
    qApp->installEventFilter(&presses);

    struct Row {
        const char* button;  // X button
        bool pressOnly;
        int expected;
    };
    for (Row row : {Row{"1", false, 1}, Row{"3", false, 1}, Row{"2", false, 1}, Row{"1", true, 100}}) {
        SDlgHoverBase pop(L"LAYOUTGLOBAL:XML_TIP");
        EXPECT_TRUE(SDlgHoverBase::IsHookInstalled());
        bool stillOpen = false;
        QTimer::singleShot(0, [&] {
            WaitFor([&] { return pop.m_hWnd && pop.IsWindowVisible(); });
            pop.GetHostWidget()->move(100, 100);
            // A release inside does not close it.
            Xdotool({"mousemove", "120", "120", "click", "1"});
            ombrilo::uikit::test::Pump(300);
            stillOpen = pop.IsWindowVisible() != FALSE;
            Xdotool({"mousemove", "1100", "550"});
            if (row.pressOnly) {
                Xdotool({"mousedown", row.button});
                ombrilo::uikit::test::Pump(400);
                Xdotool({"mouseup", row.button});  // released after the pop-up has gone
                pop.CloseDialog();
            } else {
                Xdotool({"click", row.button});
            }
        });
        int before = presses.count;
        int r = pop.DoModal(0);
        SCOPED_TRACE(row.button);
        if (row.pressOnly) {
            EXPECT_EQ(r, 100);  // the press alone did not close it
        } else {
            EXPECT_EQ(r, row.expected);
        }
        EXPECT_TRUE(stillOpen);
        EXPECT_TRUE(WaitFor([&] { return presses.count > before; }, 1000));
    }
    EXPECT_FALSE(SDlgHoverBase::IsHookInstalled());
    qApp->removeEventFilter(&presses);
    other.DestroyWindow();
}

TEST(HoverPopup, InstancesShareOneObserverThatEndsWithTheLast) {
    auto first = std::make_unique<SDlgHoverBase>(L"LAYOUTGLOBAL:XML_TIP");
    auto second = std::make_unique<SDlgHoverBase>(L"LAYOUTGLOBAL:XML_TIP");
    EXPECT_EQ(SDlgHoverBase::LiveCount(), 2u);
    first.reset();
    EXPECT_TRUE(SDlgHoverBase::IsHookInstalled());
    second.reset();
    EXPECT_FALSE(SDlgHoverBase::IsHookInstalled());
    EXPECT_EQ(SDlgHoverBase::LiveCount(), 0u);
}

}  // namespace
