#include "uikit/SCtrlPart.h"
#include "uikit/tests/BasesTestUtil.h"

#include <gtest/gtest.h>

using namespace SOUI;

namespace {

const char* kMain = R"(<SOUI name="dlg_main" width="700" height="300" resizable="1"><root>
  <part name="blod_caption" pos="0,0,-0,40" src="layoutglobal:part_main_caption"/>
  <part name="blod_recordbar" pos="0,[0,-0,@80" src="part_main_recordbar"/>
  <part name="blod_missing" pos="0,[0,-0,@20" src="layout:no_such_part"/>
  <part name="blod_empty" pos="0,[0,-0,@20"/>
</root></SOUI>)";

class RecHandler : public ISCtrlPartHandler {
public:
    using ISCtrlPartHandler::ISCtrlPartHandler;
    int inits = 0;
    std::vector<std::string> calls;
    bool handleUser = true;
    void OnInit() override { ++inits; }
    void OnCommand(UINT code, int id, HWND ctl) override {
        calls.push_back("cmd " + std::to_string(code) + " " + std::to_string(id) + " " + std::to_string(ctl));
    }
    LRESULT OnMessage(UINT msg, WPARAM wp, LPARAM) override {
        calls.push_back("msg " + std::to_string(msg - WM_USER));
        SetMsgHandled(handleUser);
        return LRESULT(wp) + 1000;
    }
    LRESULT OnCopyData(WPARAM wp, LPARAM) override {
        calls.push_back("copy " + std::to_string(wp));
        return 7;
    }
    void OnTimer(uintptr_t id) override {
        calls.push_back("timer " + std::to_string(id));
        ISCtrlPartHandler::OnTimer(id);
    }
};

// Forwards what a window base forwards to its listener parts.
class MainHost : public SHostWnd {
public:
    SCtrlPart* listener = nullptr;
    BOOL ProcessWindowMessage(HWND, UINT m, WPARAM wp, LPARAM lp, LRESULT& r, DWORD) override {
        if (listener && (m >= WM_USER || m == WM_TIMER || m == WM_COMMAND || m == WM_COPYDATA)) {
            BOOL handled = FALSE;
            r = listener->SendSwndMessage(m, wp, lp, &handled);
            return handled;
        }
        return FALSE;
    }
};

TEST(CtrlPart, SrcWithAndWithoutTypeMissingAndEmpty) {
    MainHost host;
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(host, kMain), 0u);
    auto* cap = host.FindChildByName2<SCtrlPart>(L"blod_caption");
    auto* bar = host.FindChildByName2<SCtrlPart>(L"blod_recordbar");
    ASSERT_TRUE(cap && bar);
    EXPECT_TRUE(cap->IsClass(L"captionex"));
    EXPECT_TRUE(cap->IsClass(L"caption"));
    EXPECT_NE(cap->FindChildByName(L"btn_close"), nullptr);  // "layoutglobal:" type
    EXPECT_NE(bar->FindChildByName(L"btn_start"), nullptr);  // no colon: LAYOUT
    EXPECT_EQ(bar->GetSrc(), L"part_main_recordbar");
    EXPECT_TRUE(host.FindChildByName(L"blod_missing")->GetChildren().empty());
    EXPECT_TRUE(host.FindChildByName(L"blod_empty")->GetChildren().empty());
    // The caption part's buttons sit at its right edge.
    EXPECT_EQ(cap->FindChildByName(L"btn_close")->GetWindowRect(), CRect(655, 5, 685, 35));

    // Empty src changes nothing; a new src replaces all of the content.
    size_t before = cap->GetChildren().size();
    cap->SetAttribute(L"src", L"");
    EXPECT_EQ(cap->GetChildren().size(), before);
    cap->SetAttribute(L"src", L"layoutglobal:part_main_bottom");
    EXPECT_EQ(cap->FindChildByName(L"btn_close"), nullptr);
    EXPECT_EQ(cap->FindChildByName(L"text_title"), nullptr);
    EXPECT_NE(cap->FindChildByName(L"btn_web"), nullptr);
    host.DestroyWindow();
}

TEST(CtrlPart, MessagesReachTheHandlerAndUserResultsReturn) {
    MainHost host;
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(host, kMain), 0u);
    auto* cap = host.FindChildByName2<SCtrlPart>(L"blod_caption");
    // Without a handler the part only routes to the caption: nothing handled.
    BOOL handled = TRUE;
    cap->SendSwndMessage(WM_USER + 5, 1, 0, &handled);
    EXPECT_FALSE(handled);

    RecHandler h(&host, cap);
    cap->AttachHandler(&h);
    EXPECT_EQ(h.inits, 1);
    EXPECT_EQ(cap->GetHandler(), &h);
    EXPECT_EQ(h.FindChildByName(L"btn_min"), cap->FindChildByName(L"btn_min"));
    host.listener = cap;
    EXPECT_EQ(host.SendMessage(WM_USER + 0x82, 5, 0), 1005);
    host.SendMessage(WM_COMMAND, MAKEWPARAM(104, 3), 77);
    host.SendMessage(WM_TIMER, 33, 0);
    COPYDATASTRUCT cds;
    host.SendMessage(WM_COPYDATA, 9, reinterpret_cast<LPARAM>(&cds));
    EXPECT_EQ(h.calls, (std::vector<std::string>{"msg 130", "cmd 3 104 77", "timer 33", "copy 9"}));
    // A handler that leaves a user message unhandled still gives the result.
    h.handleUser = false;
    handled = TRUE;
    EXPECT_EQ(cap->SendSwndMessage(WM_USER + 1, 2, 0, &handled), 1002);
    EXPECT_FALSE(handled);
    host.DestroyWindow();
}

TEST(CtrlPart, DraggingAnEmptyAreaOfAPartMovesTheWindow) {
    MainHost host;
    ASSERT_NE(ombrilo::uikit::test::CreateFromXml(host, kMain, WS_VISIBLE), 0u);
    QWidget* w = host.GetHostWidget();
    w->move(50, 60);
    auto* bar = host.FindChildByName2<SCtrlPart>(L"blod_recordbar");
    // Over the file-size label (which takes no mouse) the part is the caption.
    SWindow* label = bar->FindChildByName(L"txt_file_size");
    QPoint p = label->mapTo(bar, QPoint(5, 5));
    ombrilo::uikit::test::SendMouse(bar, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    ombrilo::uikit::test::SendMouse(bar, QEvent::MouseMove, p + QPoint(40, 25), Qt::NoButton, Qt::LeftButton);
    ombrilo::uikit::test::SendMouse(bar, QEvent::MouseButtonRelease, p + QPoint(40, 25), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(w->pos(), QPoint(90, 85));
    host.DestroyWindow();
}

}  // namespace
