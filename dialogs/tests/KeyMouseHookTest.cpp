// The keystroke overlay's queue, fed with observed input the way the watch
// thread delivers it, and the watch itself on the test display.
#include "dialogs/KeyMouseHook.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace {

using ombrilo::x11::Click;

// A step of the fake feed: a key (keysym) down or up, or a button press.
struct Step {
    unsigned long keysym = 0;
    bool up = false;
    int button = 0;
};
Step Down(unsigned long sym) { return {sym, false, 0}; }
Step Up(unsigned long sym) { return {sym, true, 0}; }
Step Press(unsigned long sym) { return {sym, false, 0}; }
Step Button(int b) { return {0, false, b}; }

std::vector<std::wstring> Texts() {
    std::vector<CKeyMouseTip> tips;
    CKeyMouseHook::Instance()->GetTips(tips);
    std::vector<std::wstring> texts;
    for (const auto& t : tips) texts.push_back(t.text);
    return texts;
}

class KeyMouseQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        CKeyMouseTipQueue::Global().Clear();
        CKeyMouseTipQueue::Global().SetMaxLines(8);
        CKeyMouseTipQueue::Global().SetMaxLineChars(20);
        CKeyMouseTipQueue::Global().SetMouseTexts(L"Left click", L"Right click");
    }
    void TearDown() override { CKeyMouseHook::Release(); }

    void Feed(const std::vector<Step>& steps) {
        for (const auto& s : steps) {
            Click c;
            if (s.button) {
                c.button = s.button;
            } else {
                c.key = true;
                c.keysym = s.keysym;
                c.released = s.up;
            }
            CKeyMouseHook::Instance()->OnInput(c);
            // Every key press is followed by its release, as real typing is,
            // unless the step holds the key (Down).
        }
    }
    static std::vector<Step> Type(const std::string& letters) {
        std::vector<Step> steps;
        for (char ch : letters) {
            steps.push_back(Down(XK_a + (ch - 'a')));
            steps.push_back(Up(XK_a + (ch - 'a')));
        }
        return steps;
    }
};

TEST_F(KeyMouseQueueTest, FeedsGiveTheExpectedLines) {
    struct Case {
        const char* what;
        std::vector<Step> steps;
        std::vector<std::wstring> lines;
    };
    std::vector<Step> abcEnter = Type("abc");
    abcEnter.push_back(Press(XK_Return));
    std::vector<Step> ctrlShiftS = {Down(XK_Control_L), Down(XK_Shift_L), Press(XK_s),
                                    Up(XK_s),           Up(XK_Shift_L),   Up(XK_Control_L)};
    std::vector<Step> ctrlAlone = {Down(XK_Control_R), Up(XK_Control_R)};
    std::vector<Step> slashes = {Down(XK_KP_Divide), Up(XK_KP_Divide), Down(XK_slash), Up(XK_slash)};
    std::vector<Step> clicks = {Button(1), Button(2), Button(3)};
    std::vector<Step> afterCombo = ctrlShiftS;
    for (const auto& s : Type("x")) afterCombo.push_back(s);
    std::vector<Step> repeat = {Down(XK_q), Down(XK_q), Down(XK_q), Up(XK_q)};
    std::vector<Step> special = {Press(XK_space), Press(XK_F5), Press(XK_Escape), Press(XK_KP_5), Press(XK_grave)};

    const Case cases[] = {
        {"abc then Enter", abcEnter, {L"ABC", L"ENTER"}},
        {"ctrl+shift+S", ctrlShiftS, {L"CTRL", L"CTRL", L"CTRL + SHIFT + S"}},
        {"ctrl alone", ctrlAlone, {L"CTRL"}},
        {"numpad divide and slash", slashes, {L"//"}},
        {"middle click adds nothing", clicks, {L"Left click", L"Right click"}},
        {"released modifiers no longer count", afterCombo, {L"CTRL", L"CTRL", L"CTRL + SHIFT + S", L"X"}},
        {"auto-repeat adds the key each time", repeat, {L"QQQ"}},
        {"special keys take lines of their own, text keys share one", special, {L"SPACE", L"F5", L"ESC", L"5`"}},
    };
    for (const auto& c : cases) {
        CKeyMouseTipQueue::Global().Clear();
        CKeyMouseHook::Release();  // a fresh modifier state
        Feed(c.steps);
        EXPECT_EQ(Texts(), c.lines) << c.what;
    }
}

TEST_F(KeyMouseQueueTest, LongTypingSplitsAtTheLineLimit) {
    Feed(Type("abcdefghijklmnopqrstuvwxy"));
    auto lines = Texts();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(lines[1], L"UVWXY");
}

TEST_F(KeyMouseQueueTest, TheOldestLineIsDroppedBeyondTheLimit) {
    CKeyMouseTipQueue::Global().SetMaxLines(4);
    Feed({Press(XK_F1), Press(XK_F2), Press(XK_F3), Press(XK_F4)});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"F1", L"F2", L"F3", L"F4"}));
    Feed({Press(XK_F5)});
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"F2", L"F3", L"F4", L"F5"}));
}

TEST_F(KeyMouseQueueTest, FadingTakesTheOldestLineFirst) {
    auto& queue = CKeyMouseTipQueue::Global();
    Feed({Press(XK_F1)});
    for (int i = 0; i < 127; ++i) queue.FadeTips(2.0f);
    std::vector<CKeyMouseTip> tips;
    queue.GetTips(tips);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_FLOAT_EQ(tips[0].level, 1.0f);
    queue.FadeTips(2.0f);
    queue.GetTips(tips);
    EXPECT_TRUE(tips.empty()) << "a single line is gone after 128 ticks of 2.0";

    // Two lines: the oldest fades three times as fast, the newer waits.
    Feed({Press(XK_F1), Press(XK_F2)});
    queue.FadeTips(2.0f);
    queue.GetTips(tips);
    ASSERT_EQ(tips.size(), 2u);
    EXPECT_FLOAT_EQ(tips[0].level, 249.0f);
    EXPECT_FLOAT_EQ(tips[1].level, 255.0f);
    // Typing onto a fading open line makes it fully visible again.
    queue.Clear();
    Feed(Type("ab"));
    queue.FadeTips(2.0f);
    Feed(Type("c"));
    queue.GetTips(tips);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0].text, L"ABC");
    EXPECT_FLOAT_EQ(tips[0].level, 255.0f);
}

TEST(KeyNameTable, NamesAndTextKeys) {
    const struct {
        int code;
        const wchar_t* name;
        bool text;
    } rows[] = {
        {13, L"ENTER", false}, {25, L"KANJI", false},  {65, L"A", true},
        {48, L"0", true},      {101, L"5", true},      {111, L"/", true},
        {112, L"F1", false},   {135, L"F24", false},   {146, L"OEM_FJ_JISHO", false},
        {186, L";", true},     {192, L"`", true},      {220, L"\\", true},
        {222, L"'", true},     {223, L"OEM_8", false}, {254, L"OEM_CLEAR", false},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(CKeyMouseTipQueue::KeyName(r.code), r.name) << r.code;
        EXPECT_EQ(CKeyMouseTipQueue::IsTextKey(r.code), r.text) << r.code;
    }
}

// The watch on the real display: keys typed with xdotool arrive while it
// runs, nothing is kept from before it started, and it stops on request.
bool WaitForLines(const std::vector<std::wstring>& want) {
    for (int i = 0; i < 300; ++i) {
        if (Texts() == want) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

TEST(KeyMouseHookSession, ObservesTypingOnlyWhileEnabled) {
    auto& queue = CKeyMouseTipQueue::Global();
    queue.SetMaxLines(4);
    // Lines left from before the overlay was switched on never show.
    queue.AddKey(65, 0);
    CKeyMouseHook* hook = CKeyMouseHook::Instance();
    ASSERT_TRUE(hook->Enable(true));
    ASSERT_TRUE(hook->IsEnabled());
    EXPECT_TRUE(Texts().empty());

    ASSERT_EQ(std::system("xdotool type --delay 30 hello && xdotool key Return"), 0);
    EXPECT_TRUE(WaitForLines({L"HELLO", L"ENTER"})) << "lines seen: " << Texts().size();

    hook->Enable(false);
    EXPECT_FALSE(hook->IsEnabled());
    EXPECT_TRUE(Texts().empty());
    ASSERT_EQ(std::system("xdotool type --delay 30 secret"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(Texts().empty()) << "nothing is observed while the overlay is off";
    CKeyMouseHook::Release();
}

}  // namespace
