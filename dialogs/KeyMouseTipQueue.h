#pragma once
// The lines of the keystroke overlay: key presses and clicks turned into
// short texts, queued by the input thread and faded by the overlay's timer.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One line of the overlay.
struct CKeyMouseTip {
    float level = 255.0f;  // opacity, drawn as the line's alpha
    bool closed = false;   // no more characters are appended
    std::wstring text;
};

class CKeyMouseTipQueue {
public:
    // Modifier keys held when a key went down (before that key itself).
    enum Modifier : int { kCtrl = 1, kShift = 2, kAlt = 4 };
    static constexpr unsigned kLeftButtonDown = 0x0201;
    static constexpr unsigned kRightButtonDown = 0x0204;

    // The process's one queue.
    static CKeyMouseTipQueue& Global();

    // A key code press with the modifiers held before it.
    void AddKey(int code, int modifiers);
    // kLeftButtonDown or kRightButtonDown; anything else adds nothing.
    void AddMouse(unsigned message);
    // One fade tick: the oldest line loses step (3 x step while two or more
    // lines wait) and goes at 0.
    void FadeTips(float step);
    // Copies of all lines, oldest first.
    void GetTips(std::vector<CKeyMouseTip>& tips);
    void Clear();
    void SetMaxLineChars(int count);
    void SetMaxLines(int count);
    // The (translated) texts of the two clicks; set on the UI thread.
    void SetMouseTexts(const std::wstring& left, const std::wstring& right);

    // The display name of a key code: the key-name table, else the code as
    // one character.
    static std::wstring KeyName(int code);
    // Letters, digits, the keypad's digits and operators and punctuation.
    static bool IsTextKey(int code);

private:
    void Append(std::unique_ptr<CKeyMouseTip> tip);

    std::mutex m_lock;
    int m_maxLineChars = 20;
    int m_maxLines = 8;
    std::wstring m_leftText = L"鼠标左键";
    std::wstring m_rightText = L"鼠标右键";
    std::vector<std::unique_ptr<CKeyMouseTip>> m_lines;
};
