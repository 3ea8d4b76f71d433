// Accelerators, message filters, window functions on handles, message
// boxes and the resize border.
#include "platform/soui/tests/KitTestUtil.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>
#include <gtest/gtest.h>
#include <pugixml.hpp>

using namespace SOUI;

namespace {

class ClickHost : public SHostWnd {
 public:
  using SHostWnd::SHostWnd;
  std::vector<SStringW> clicks;
  std::vector<RECT> sizing;
  BOOL OnEvent(EventArgs* e) override {
    if (e->GetID() == EVT_CMD) clicks.push_back(e->nameFrom);
    return TRUE;
  }
  BOOL ProcessWindowMessage(HWND, UINT m, WPARAM, LPARAM lp, LRESULT&, DWORD) override {
    if (m == WM_SIZING) {
      RECT* rc = reinterpret_cast<RECT*>(lp);
      sizing.push_back(*rc);
      rc->bottom = rc->top + (rc->right - rc->left) / 2;  // keep 2:1
      return TRUE;
    }
    return FALSE;
  }
};

void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, mods);
  QApplication::sendEvent(w, &press);
}

TEST(KitAccel, ButtonAccelClicksWhileVisibleAndEnabled) {
  EXPECT_EQ(SAccelerator::Parse(L"ctrl+x"), (SAccelerator{Qt::Key_X, Qt::ControlModifier}));
  EXPECT_EQ(SAccelerator::Parse(L"F5").key, int(Qt::Key_F5));
  EXPECT_EQ(SAccelerator::Parse(L"enter").key, int(Qt::Key_Return));
  EXPECT_FALSE(SAccelerator::Parse(L"ctrl+").IsValid());

  ClickHost host(L"LAYOUT:test_events");
  host.Create(0, WS_VISIBLE);
  ASSERT_TRUE(kittest::WaitFor([&] { return host.IsWindowVisible(); }));
  QWidget* w = host.GetHostWidget();
  Key(w, Qt::Key_Escape);
  Key(w, Qt::Key_N);  // without ctrl: not the accelerator
  Key(w, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(host.clicks, (std::vector<SStringW>{L"btn_a", L"btn_b"}));
  host.FindChildByName(L"btn_a")->EnableWindow(FALSE);
  Key(w, Qt::Key_Escape);
  EXPECT_EQ(host.clicks.size(), 2u);
  // A destroyed button leaves the table.
  host.GetRoot()->DestroyChild(host.FindChildByName(L"btn_b"));
  Key(w, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(host.clicks.size(), 2u);
  host.DestroyWindow();
}

class SwallowDown : public IMessageFilter {
 public:
  std::vector<MSG> seen;
  BOOL FilterMessage(MSG* m) override {
    seen.push_back(*m);
    return m->message == WM_LBUTTONDOWN;
  }
};

TEST(KitFilters, AMessageFilterSeesMouseMessagesFirstAndCanSwallowThem) {
  ClickHost host(L"LAYOUT:test_events");
  host.Create(0, WS_VISIBLE);
  SwallowDown f;
  auto& app = SApplication::getSingleton();
  app.AddMessageFilter(&f);
  SWindow* a = host.FindChildByName(L"btn_a");
  kittest::Click(a, QPoint(4, 6));
  EXPECT_TRUE(host.clicks.empty());
  ASSERT_FALSE(f.seen.empty());
  EXPECT_EQ(f.seen[0].hwnd, host.m_hWnd);
  EXPECT_EQ(f.seen[0].message, UINT(WM_LBUTTONDOWN));
  EXPECT_EQ(GET_X_LPARAM(f.seen[0].lParam), 4);  // host client coordinates
  EXPECT_EQ(GET_Y_LPARAM(f.seen[0].lParam), 6);
  app.RemoveMessageFilter(&f);
  kittest::Click(a);
  EXPECT_EQ(host.clicks.size(), 1u);
  host.DestroyWindow();
}

TEST(KitShim, WindowFunctionsOnHandlesAndTheDesktop) {
  ClickHost host(L"LAYOUT:test_events");
  HWND h = host.Create(0, 0, 0, 30, 40, 200, 100);
  RECT rc{};
  EXPECT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 200, 100));
  EXPECT_TRUE(MoveWindow(h, 10, 20, 150, 80));
  EXPECT_TRUE(GetClientRect(h, &rc));
  EXPECT_EQ(CRect(rc), CRect(0, 0, 150, 80));
  EXPECT_FALSE(IsWindowVisible(h));
  ShowWindow(h, SW_SHOW);
  EXPECT_TRUE(IsWindowVisible(h));
  EXPECT_TRUE(EnableWindow(h, FALSE) == FALSE);  // was enabled
  EXPECT_FALSE(IsWindowEnabled(h));
  EnableWindow(h, TRUE);
  EXPECT_TRUE(GetWindowRect(GetDesktopWindow(), &rc));
  EXPECT_GT(CRect(rc).Width(), 0);
  EXPECT_TRUE(DestroyWindow(h));
  EXPECT_FALSE(GetWindowRect(h, &rc));
  EXPECT_FALSE(ShowWindow(h, SW_SHOW));
  EXPECT_FALSE(DestroyWindow(h));
}

TEST(KitShim, MessageBoxRunsANestedLoopAndReturnsTheButton) {
  auto answer = [](QMessageBox::StandardButton which) {
    QTimer::singleShot(30, [which] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
          EXPECT_EQ(box->windowModality(), Qt::NonModal);
          box->button(which)->click();
        }
    });
  };
  answer(QMessageBox::Yes);
  EXPECT_EQ(MessageBox(0, L"问题", L"标题", MB_YESNO | MB_ICONQUESTION), IDYES);
  answer(QMessageBox::Cancel);
  EXPECT_EQ(MessageBox(0, L"问题", L"标题", MB_OKCANCEL), IDCANCEL);
}

TEST(KitResize, BorderDragSendsSizingAndKeepsTheMinimum) {
  pugi::xml_document doc;
  doc.load_string(R"(<SOUI name="dlg_rs" width="300" height="150" resizable="1" margin="6" minsize="200,100">
    <root><window name="body" pos="0,0,-0,-0"/></root></SOUI>)");
  pugi::xml_node root = doc.child("SOUI");
  ClickHost host;
  ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 50, 50, 0, 0, &root), 0u);
  QWidget* w = host.GetHostWidget();
  w->setGeometry(50, 50, 300, 150);
  SWindow* body = host.FindChildByName(L"body");
  // Right edge: wider, and the host keeps 2:1 through WM_SIZING.
  kittest::SendMouse(body, QEvent::MouseButtonPress, QPoint(297, 70), Qt::LeftButton, Qt::LeftButton);
  kittest::SendMouse(body, QEvent::MouseMove, QPoint(357, 70), Qt::NoButton, Qt::LeftButton);
  kittest::SendMouse(body, QEvent::MouseButtonRelease, QPoint(357, 70), Qt::LeftButton, Qt::NoButton);
  ASSERT_EQ(host.sizing.size(), 1u);
  EXPECT_EQ(CRect(host.sizing[0]), CRect(50, 50, 410, 200));
  EXPECT_EQ(w->geometry(), QRect(50, 50, 360, 180));
  EXPECT_TRUE(host.clicks.empty());  // the border press is not a click
  // Dragging the left edge far right stops at the minimum width.
  kittest::SendMouse(body, QEvent::MouseButtonPress, QPoint(2, 70), Qt::LeftButton, Qt::LeftButton);
  kittest::SendMouse(body, QEvent::MouseMove, QPoint(302, 70), Qt::NoButton, Qt::LeftButton);
  kittest::SendMouse(body, QEvent::MouseButtonRelease, QPoint(302, 70), Qt::LeftButton, Qt::NoButton);
  EXPECT_EQ(w->width(), 200);
  EXPECT_EQ(w->x() + w->width(), 410);  // the right edge stays
  EXPECT_GE(w->height(), 100);
  host.DestroyWindow();
}

}  // namespace

namespace {

class RecTip : public IToolTip {
 public:
  std::vector<std::string> log;
  int relayed = 0;
  CRect lastRect;
  BOOL FilterMessage(MSG*) override { return FALSE; }
  void SetTip(const TIPID&, const CRect& rc, const SStringW& text, int scale) override {
    lastRect = rc;
    log.push_back("set " + W2Utf8(text) + " " + std::to_string(scale));
  }
  void ClearTip() override { log.push_back("clear"); }
  void RelayMouseMessage(const MSG*) override { ++relayed; }
};

class Ticker : public ITimelineHandler {
 public:
  int frames = 0;
  void OnNextFrame() override { ++frames; }
};

TEST(KitHooks, TooltipObjectFollowsTheElementUnderTheMouse) {
  pugi::xml_document doc;
  doc.load_string(R"(<SOUI name="dlg_tip" width="200" height="100"><root>
    <button name="b1" pos="0,0,50,30" tip="第一"/>
    <window name="w2" pos="60,0,110,30"><text name="inner" pos="0,0,-0,-0" text="x"/></window>
    <window name="plain" pos="0,50,50,80"/></root></SOUI>)");
  pugi::xml_node root = doc.child("SOUI");
  ClickHost host;
  ASSERT_NE(host.CreateEx(0, WS_VISIBLE, 0, 0, 0, 0, 0, &root), 0u);
  RecTip tip;
  host.SetToolTip(&tip);
  SWindow* b1 = host.FindChildByName(L"b1");
  SWindow* w2 = host.FindChildByName(L"w2");
  SWindow* plain = host.FindChildByName(L"plain");
  kittest::SendMouse(b1, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  kittest::SendMouse(b1, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::NoButton);  // same element: no new tip
  kittest::SendMouse(plain, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);
  w2->SetToolTipText(L"second");
  kittest::SendMouse(w2, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton, Qt::NoButton);  // the label inside has none
  w2->SetToolTipText(L"changed");
  EXPECT_EQ(tip.log, (std::vector<std::string>{"set 第一 100", "clear", "set second 100", "set changed 100"}));
  EXPECT_EQ(tip.lastRect, CRect(60, 0, 110, 30));
  EXPECT_EQ(tip.relayed, 4);
  host.DestroyWindow();
}

TEST(KitHooks, TimelineHandlersTickWhileRegistered) {
  ClickHost host(L"LAYOUT:test_events");
  host.Create(0);
  Ticker t;
  host.RegisterTimelineHandler(&t);
  host.RegisterTimelineHandler(&t);  // once
  ASSERT_TRUE(kittest::WaitFor([&] { return t.frames >= 3; }));
  host.UnregisterTimelineHandler(&t);
  int n = t.frames;
  kittest::Pump(60);
  EXPECT_EQ(t.frames, n);
  host.DestroyWindow();
}

}  // namespace
