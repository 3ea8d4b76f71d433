#include "uikit/ModalWndStack.h"
#include "uikit/tests/BasesTestUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace SOUI;

namespace {

const char* kTop = R"(<SOUI name="top" width="200" height="120"><root colorBkgnd="#FFFFFF"/></SOUI>)";

// A dialog that, like the real ones, leaves the stack when it is closed.
class FakeDlg : public IDlgRecall {
public:
    FakeDlg(std::string n, std::vector<std::string>* log, HWND h) : name(std::move(n)), log(log), hwnd(h) {}
    int CloseDialog() override {
        log->push_back(name);
        CModalWndStack::Instance()->Remove(this);
        return 100;
    }
    HWND GetHwnd() override { return hwnd; }
    std::string name;
    std::vector<std::string>* log;
    HWND hwnd;
};

struct StackTest : ::testing::Test {
    void SetUp() override { CModalWndStack::DestroyInstance(); }
    void TearDown() override { CModalWndStack::DestroyInstance(); }
    HWND NewTop(bool visible = true) {
        auto h = std::make_unique<SHostWnd>();
        HWND w = ombrilo::uikit::test::CreateFromXml(*h, kTop, visible ? DWORD(WS_VISIBLE) : 0u);
        tops.push_back(std::move(h));
        return w;
    }
    std::vector<std::unique_ptr<SHostWnd>> tops;
};

TEST_F(StackTest, RemovingAnOuterDialogClosesTheLaterOnesNewestFirstAndUnlocks) {
    auto* s = CModalWndStack::Instance();
    HWND top = NewTop();
    s->AddTopWnd(top);
    std::vector<std::string> log;
    FakeDlg a("a", &log, NewTop()), b("b", &log, NewTop()), c("c", &log, NewTop());
    EXPECT_EQ(s->Push(&a), 101);
    EXPECT_FALSE(IsWindowEnabled(top));
    s->Push(&b);
    s->Push(&c);
    EXPECT_EQ(s->Push(nullptr), 101);  // ignored
    EXPECT_EQ(s->Remove(&a), 100);
    EXPECT_EQ(log, (std::vector<std::string>{"c", "b"}));
    EXPECT_TRUE(s->IsEmpty());
    EXPECT_TRUE(IsWindowEnabled(top));
    // Not on the stack, or null: nothing happens.
    EXPECT_EQ(s->Remove(&a), 100);
    EXPECT_EQ(s->Remove(nullptr), 100);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(StackTest, ALaterDialogWithoutAWindowIsNotCalled) {
    auto* s = CModalWndStack::Instance();
    std::vector<std::string> log;
    FakeDlg a("a", &log, NewTop()), picker("picker", &log, 0), gone("gone", &log, NewTop());
    DestroyWindow(gone.hwnd);
    s->Push(&a);
    s->Push(&picker);
    s->Push(&gone);
    s->Remove(&a);
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(s->IsEmpty());
    // Closing every dialog at once reaches the window-less one.
    s->Push(&a);
    s->Push(&picker);
    EXPECT_EQ(s->CloseAll(), 101);
    EXPECT_EQ(log, (std::vector<std::string>{"picker", "a"}));
    EXPECT_EQ(s->CloseAll(), 100);
    EXPECT_EQ(log.size(), 2u);
}

TEST_F(StackTest, TopWindowsRegisterOnceAndLockWhileADialogIsOpen) {
    auto* s = CModalWndStack::Instance();
    std::vector<std::string> log;
    FakeDlg a("a", &log, NewTop());
    HWND top = NewTop();
    s->Push(&a);
    s->AddTopWnd(top);
    EXPECT_FALSE(IsWindowEnabled(top));
    s->AddTopWnd(top);
    EXPECT_EQ(s->GetTopWnds().size(), 1u);
    s->RemoveTopWnd(top);
    EXPECT_TRUE(IsWindowEnabled(top));
    EXPECT_TRUE(s->GetTopWnds().empty());
    s->RemoveTopWnd(top);  // not registered: nothing
    s->Remove(&a);
}

TEST_F(StackTest, TopOwnerIsTheNewestVisibleDialogThenTopWindowThenTheDesktop) {
    auto* s = CModalWndStack::Instance();
    HWND first = NewTop(), second = NewTop(), hidden = NewTop(false);
    s->AddTopWnd(first);
    s->AddTopWnd(second);
    s->AddTopWnd(hidden);
    EXPECT_EQ(s->GetTopOwner(), second);
    ShowWindow(second, SW_MINIMIZE);
    ASSERT_TRUE(ombrilo::uikit::test::WaitFor([&] { return IsIconic(second) != FALSE; }));
    EXPECT_EQ(s->GetTopOwner(), first);
    std::vector<std::string> log;
    FakeDlg dlg("d", &log, NewTop()), hiddenDlg("h", &log, NewTop(false));
    s->Push(&dlg);
    s->Push(&hiddenDlg);
    EXPECT_EQ(s->GetTopOwner(), dlg.hwnd);
    s->Remove(&dlg);
    ShowWindow(first, SW_HIDE);
    EXPECT_EQ(s->GetTopOwner(), GetDesktopWindow());
}

}  // namespace
