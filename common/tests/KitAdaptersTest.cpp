// The window seams of the common library over the real window kit: messages
// through the kit's handle registry (the hand-over included) and text
// fitting measured with a kit element's font. Runs offscreen.
#include "common/kit/KitAdapters.h"

#include "common/MgrMainThreadTask.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SDropTarget.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMessage.h"
#include "platform/soui/SWindow.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QUrl>
#include <pugixml.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <tuple>
#include <vector>

using namespace std::chrono_literals;

namespace {

template <class P>
bool SpinUntil(P pred) {
    auto end = std::chrono::steady_clock::now() + 5s;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

// A kit window's message map in small: records what reaches it and passes
// the hand-over message on as the program's window bases do.
struct Target : SOUI::IMsgTarget {
    SOUI::HWND self = 0;
    std::vector<std::tuple<SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM>> got;
    std::thread::id thread;
    SOUI::LRESULT DispatchMsg(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp) override {
        got.emplace_back(msg, wp, lp);
        thread = std::this_thread::get_id();
        if (msg == WM_MAINTHREAD_TASK) CMainThreadDispatcher::Instance().OnTaskMessage(self, msg, wp, lp);
        return msg == 0x500 ? 42 : 0;
    }
};

QString Q(const std::wstring& s) { return QString::fromStdWString(s); }

}  // namespace

TEST(KitPort, PostsAndSendsThroughTheRegistryAndFailsForGoneWindows) {
    Target t;
    t.self = SOUI::handles::Register(&t);
    CKitWndMessagePort port;
    EXPECT_TRUE(port.IsWndAlive(t.self));

    EXPECT_TRUE(port.PostWndMessage(t.self, 0x501, 7, -3));
    ASSERT_TRUE(SpinUntil([&] { return !t.got.empty(); }));
    EXPECT_EQ(t.got[0], std::make_tuple(SOUI::UINT(0x501), SOUI::WPARAM(7), SOUI::LPARAM(-3)));

    intptr_t r = 0;
    EXPECT_TRUE(port.SendWndMessage(t.self, 0x500, 0, 0, &r));  // main thread: at once
    EXPECT_EQ(r, 42);
    // From a worker: waits until the main thread has handled it.
    auto worker = std::async(std::launch::async, [&] {
        intptr_t wr = 0;
        bool ok = port.SendWndMessage(t.self, 0x500, 1, 2, &wr);
        return std::make_pair(ok, wr);
    });
    ASSERT_TRUE(SpinUntil([&] { return worker.wait_for(0ms) == std::future_status::ready; }));
    EXPECT_EQ(worker.get(), std::make_pair(true, intptr_t(42)));
    EXPECT_EQ(t.thread, std::this_thread::get_id());

    SOUI::handles::Unregister(t.self);
    r = 5;
    EXPECT_FALSE(port.IsWndAlive(t.self));
    EXPECT_FALSE(port.PostWndMessage(t.self, 0x501, 0, 0));
    EXPECT_FALSE(port.SendWndMessage(t.self, 0x500, 0, 0, &r));
    EXPECT_EQ(r, 5);
    EXPECT_FALSE(port.IsWndAlive(0));
}

TEST(KitPort, HandOverTravelsAsAKitMessage) {
    InstallKitWndMessagePort();
    Target t;
    t.self = SOUI::handles::Register(&t);
    CMgrMainThreadTask owner;
    std::atomic<int> ran{0};
    std::thread::id ranOn;
    owner.AddTask(
        [&](int a, int b, int c) {
            ranOn = std::this_thread::get_id();
            ran = a + b + c;
            return 0;
        },
        1, 2, 3, false);  // before the window: waits in the dispatcher
    CMainThreadDispatcher::Instance().SetWindow(t.self);
    CMainThreadDispatcher::Instance().FlushPending();
    ASSERT_TRUE(SpinUntil([&] { return ran == 6; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    ASSERT_FALSE(t.got.empty());
    EXPECT_EQ(std::get<0>(t.got[0]), WM_MAINTHREAD_TASK);

    std::atomic<bool> back{false};
    std::thread worker([&] {
        owner.AddTask(
            [&](int, int, int) {
                ran = 100;
                return 0;
            },
            0, 0, 0, true);
        back = ran == 100;  // a sent item has run when AddTask returns
    });
    ASSERT_TRUE(SpinUntil([&] { return back.load(); }));
    worker.join();

    CMainThreadDispatcher::Instance().SetWindow(0);
    SOUI::handles::Unregister(t.self);
    SetWndMessagePort(nullptr);
}

TEST(KitTextFit, MeasuresWithTheElementsFontAndArea) {
    SOUI::SWindow w;
    w.resize(200, 30);
    w.GetStyle().padding = SOUI::CRect(5, 0, 5, 0);
    CSWindowTextFit fit(&w);
    const QFontMetrics fm(w.GetFont());
    ASSERT_TRUE(fit.CanMeasure());
    EXPECT_EQ(fit.GetTextRect(), (SysRect{5, 0, 195, 30}));
    EXPECT_EQ(fit.MeasureRun(L"abc"), (SysSize{fm.horizontalAdvance("abc"), fm.height()}));

    // Cut to the 190 pixels of the text area.
    const std::wstring text(80, L'x');
    std::wstring cut = EllipsizeEnd(&fit, text, SysRect{});
    ASSERT_GT(cut.size(), 3u);
    EXPECT_LT(cut.size(), text.size());
    EXPECT_EQ(cut.substr(cut.size() - 3), L"...");
    EXPECT_LE(fm.horizontalAdvance(Q(cut)), 190);
    EXPECT_GT(fm.horizontalAdvance(Q(L"x" + cut)), 190);  // the longest that fits
    std::wstring mid = EllipsizeMiddle(text, &fit, SysRect{});
    EXPECT_NE(mid.find(L"..."), std::wstring::npos);
    EXPECT_LE(fm.horizontalAdvance(Q(mid)), 190);
    EXPECT_EQ(EllipsizeEnd(&fit, L"short", SysRect{}), L"short");

    // One line, as the element itself measures it; its insets count.
    const std::wstring words = L"Recording saved 录制 to the videos folder";
    SOUI::CSize own = w.MeasureText(words);
    EXPECT_EQ(MeasureTextSize(&fit, words), (SysSize{own.cx, own.cy}));
    w.GetStyle().inset = SOUI::CRect(2, 3, 4, 5);
    EXPECT_EQ(MeasureTextSize(&fit, words), (SysSize{own.cx + 6, own.cy + 8}));
    w.GetStyle().inset = SOUI::CRect();

    // A word-wrapping element wraps at its text area's width.
    w.GetStyle().wordWrap = true;
    EXPECT_NE(fit.GetTextAlign() & DT_WORDBREAK, 0u);
    const std::wstring para = words + L" " + words + L" " + words;
    SysSize single = MeasureTextWrapped(&fit, para, true);
    SysSize wrapped = MeasureTextWrapped(&fit, para, false);
    EXPECT_GT(wrapped.cy, single.cy);
    EXPECT_LE(wrapped.cx, 190);

    CSWindowTextFit none(nullptr);
    EXPECT_FALSE(none.CanMeasure());
    EXPECT_EQ(EllipsizeEnd(&none, L"abc", SysRect{}), L"abc");
    EXPECT_EQ(MeasureTextSize(&none, L"abc"), (SysSize{}));
}

TEST(KitHelpers, ComboEntryChosenByItsTextFirstMatchWins) {
    SOUI::SComboBox combo;
    for (const wchar_t* t : {L"MP4", L"FLV", L"MP4", L"音频"}) combo.InsertItem(-1, t);
    combo.SetCurSel(3);
    struct {
        const wchar_t* text;
        bool found;
        int sel;
    } cases[] = {
        {L"FLV", true, 1},  {L"MP4", true, 0},
        {L"音频", true, 3}, {L"mp4", false, 3},  // exact text only; the selection stays
        {L"", false, 3},
    };
    for (auto& c : cases) {
        combo.SetCurSel(3);
        EXPECT_EQ(SOUI::SelectComboItemByText(&combo, c.text), c.found)
            << QString::fromWCharArray(c.text).toStdString();
        EXPECT_EQ(combo.GetCurSel(), c.sel);
    }
    EXPECT_FALSE(SOUI::SelectComboItemByText(nullptr, L"MP4"));
}

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!std::getenv("DISPLAY")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    SOUI::SApplication app(argc, argv, L"ClsOmbriloKitTest");
    return RUN_ALL_TESTS();
}

namespace {
// Records what is dragged and dropped on it; refuses everything when asked.
struct FileDropTarget : SOUI::IDropTarget {
    bool refuse = false;
    std::vector<std::string> calls;
    QList<QUrl> dropped;
    SOUI::DWORD DragEnter(const QMimeData* data, SOUI::DWORD, SOUI::POINT) override {
        calls.push_back("enter");
        return refuse || !data->hasUrls() ? SOUI::DROPEFFECT_NONE : SOUI::DROPEFFECT_COPY;
    }
    SOUI::DWORD DragOver(SOUI::DWORD, SOUI::POINT) override {
        calls.push_back("over");
        return refuse ? SOUI::DROPEFFECT_NONE : SOUI::DROPEFFECT_COPY;
    }
    void DragLeave() override { calls.push_back("leave"); }
    SOUI::DWORD Drop(const QMimeData* data, SOUI::DWORD, SOUI::POINT) override {
        calls.push_back("drop");
        dropped = data->urls();
        return SOUI::DROPEFFECT_COPY;
    }
};

// Drags a file onto w and drops it there; whether the drop was taken.
bool DropFile(QWidget* w, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}
}  // namespace

TEST(KitHelpers, DropTargetCoversTheWholeTreeBelowAWindow) {
    SOUI::SHostWnd host;
    pugi::xml_document doc;
    doc.load_string(R"(<SOUI width="200" height="120"><root>
      <window name="outer" pos="0,0,150,100"><window name="a" pos="0,0,50,50"/>
        <window name="b" pos="50,0,150,100"><window name="c" pos="0,0,40,40"/></window></window>
      <window name="other" pos="150,0,200,100"/></root></SOUI>)");
    pugi::xml_node root = doc.child("SOUI");
    ASSERT_NE(host.CreateEx(0, 0, 0, 0, 0, 0, 0, &root), 0u);
    SOUI::SWindow* outer = host.FindChildByName(L"outer");
    SOUI::SWindow* c = host.FindChildByName(L"c");
    SOUI::SWindow* other = host.FindChildByName(L"other");
    ASSERT_TRUE(outer && c && other);
    FileDropTarget target;
    EXPECT_FALSE(SOUI::RegisterDropTargetTree(outer, nullptr));
    ASSERT_TRUE(SOUI::RegisterDropTargetTree(outer, &target));

    // A file dropped on the deepest element reaches the target.
    EXPECT_TRUE(DropFile(c, "/tmp/clip one.mp4"));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
    ASSERT_EQ(target.dropped.size(), 1);
    EXPECT_EQ(target.dropped[0].toLocalFile(), "/tmp/clip one.mp4");
    EXPECT_TRUE(DropFile(host.FindChildByName(L"a"), "/tmp/a.mp4"));
    EXPECT_TRUE(DropFile(outer, "/tmp/b.mp4"));
    // Outside the tree nothing is taken. A refusal goes up to the enclosing
    // elements, as the toolkit hands a drag on, and all of them refuse.
    EXPECT_FALSE(DropFile(other, "/tmp/c.mp4"));
    target.refuse = true;
    target.calls.clear();
    EXPECT_FALSE(DropFile(c, "/tmp/d.mp4"));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "enter", "enter"}));

    // Revoked, the element leaves the drop to the element around it.
    target.refuse = false;
    target.calls.clear();
    EXPECT_TRUE(host.RevokeDragDrop(c->GetSwnd()));
    EXPECT_FALSE(c->acceptDrops());
    EXPECT_TRUE(DropFile(c, "/tmp/e.mp4"));
    EXPECT_EQ(target.calls, (std::vector<std::string>{"enter", "drop"}));
    EXPECT_FALSE(host.RevokeDragDrop(c->GetSwnd()));

    // An element without a host has nowhere to register.
    SOUI::SWindow loose;
    EXPECT_FALSE(SOUI::RegisterDropTargetTree(&loose, &target));
    host.DestroyWindow();
}
