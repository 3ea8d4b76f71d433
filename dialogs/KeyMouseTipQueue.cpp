#include "dialogs/KeyMouseTipQueue.h"

#include <map>

namespace {

const std::map<int, std::wstring>& KeyNames() {
    static const std::map<int, std::wstring> names = [] {
        static const struct {
            int code;
            const wchar_t* name;
        } rows[] = {
            {1, L"LBUTTON"},
            {2, L"RBUTTON"},
            {3, L"CANCEL"},
            {4, L"MBUTTON"},
            {8, L"BACK"},
            {9, L"TAB"},
            {12, L"CLEAR"},
            {13, L"ENTER"},
            {16, L"SHIFT"},
            {17, L"CTRL"},
            {18, L"ALT"},
            {19, L"PAUSE"},
            {20, L"CAPITAL"},
            {21, L"HANGUL"},
            {23, L"JUNJA"},
            {24, L"FINAL"},
            {25, L"KANJI"},
            {27, L"ESC"},
            {28, L"CONVERT"},
            {29, L"NONCONVERT"},
            {30, L"ACCEPT"},
            {31, L"MODECHANGE"},
            {32, L"SPACE"},
            {33, L"PAGE_UP"},
            {34, L"PAGE_DOWN"},
            {35, L"END"},
            {36, L"HOME"},
            {37, L"LEFT"},
            {38, L"UP"},
            {39, L"RIGHT"},
            {40, L"DOWN"},
            {41, L"SELECT"},
            {42, L"PRINT"},
            {43, L"EXECUTE"},
            {44, L"SNAPSHOT"},
            {45, L"INSERT"},
            {46, L"DELETE"},
            {47, L"HELP"},
            {91, L"LWIN"},
            {92, L"RWIN"},
            {93, L"APPS"},
            {95, L"SLEEP"},
            {96, L"0"},
            {97, L"1"},
            {98, L"2"},
            {99, L"3"},
            {100, L"4"},
            {101, L"5"},
            {102, L"6"},
            {103, L"7"},
            {104, L"8"},
            {105, L"9"},
            {106, L"*"},
            {107, L"+"},
            {108, L"/"},
            {109, L"-"},
            {110, L"."},
            {111, L"/"},
            {144, L"NUMLOCK"},
            {145, L"SCROLL"},
            {146, L"OEM_FJ_JISHO"},
            {147, L"OEM_FJ_MASSHOU"},
            {148, L"OEM_FJ_TOUROKU"},
            {149, L"OEM_FJ_LOYA"},
            {150, L"OEM_FJ_ROYA"},
            {160, L"SHIFT"},
            {161, L"SHIFT"},
            {162, L"CTRL"},
            {163, L"CTRL"},
            {164, L"ALT"},
            {165, L"ALT"},
            {166, L"BROWSER_BACK"},
            {167, L"BROWSER_FORWARD"},
            {168, L"BROWSER_REFRESH"},
            {169, L"BROWSER_STOP"},
            {170, L"BROWSER_SEARCH"},
            {171, L"BROWSER_FAVORITES"},
            {172, L"BROWSER_HOME"},
            {173, L"VOLUME_MUTE"},
            {174, L"VOLUME_DOWN"},
            {175, L"VOLUME_UP"},
            {176, L"MEDIA_NEXT_TRACK"},
            {177, L"MEDIA_PREV_TRACK"},
            {178, L"MEDIA_STOP"},
            {179, L"MEDIA_PLAY_PAUSE"},
            {180, L"LAUNCH_MAIL"},
            {181, L"LAUNCH_MEDIA_SELECT"},
            {182, L"LAUNCH_APP1"},
            {183, L"LAUNCH_APP2"},
            {186, L";"},
            {187, L"+"},
            {188, L","},
            {189, L"-"},
            {190, L"."},
            {191, L"/"},
            {192, L"`"},
            {219, L"["},
            {220, L"\\"},
            {221, L"]"},
            {222, L"'"},
            {223, L"OEM_8"},
            {225, L"OEM_AX"},
            {226, L"OEM_102"},
            {227, L"ICO_HELP"},
            {228, L"ICO_00"},
            {229, L"PROCESSKEY"},
            {230, L"ICO_CLEAR"},
            {231, L"PACKET"},
            {233, L"OEM_RESET"},
            {234, L"OEM_JUMP"},
            {235, L"OEM_PA1"},
            {236, L"OEM_PA2"},
            {237, L"OEM_PA3"},
            {238, L"OEM_WSCTRL"},
            {239, L"OEM_CUSEL"},
            {240, L"OEM_ATTN"},
            {241, L"OEM_FINISH"},
            {242, L"OEM_COPY"},
            {243, L"OEM_AUTO"},
            {244, L"OEM_ENLW"},
            {245, L"OEM_BACKTAB"},
            {246, L"ATTN"},
            {247, L"CRSEL"},
            {248, L"EXSEL"},
            {249, L"EREOF"},
            {250, L"PLAY"},
            {251, L"ZOOM"},
            {252, L"NONAME"},
            {253, L"PA1"},
            {254, L"OEM_CLEAR"},
        };
        std::map<int, std::wstring> m;
        for (const auto& r : rows) m[r.code] = r.name;
        for (int f = 1; f <= 24; ++f) m[111 + f] = L"F" + std::to_wstring(f);
        return m;
    }();
    return names;
}

bool IsModifierKey(int code) { return code == 16 || code == 17 || code == 18 || (code >= 160 && code <= 165); }

}  // namespace

CKeyMouseTipQueue& CKeyMouseTipQueue::Global() {
    static CKeyMouseTipQueue queue;
    return queue;
}

std::wstring CKeyMouseTipQueue::KeyName(int code) {
    auto it = KeyNames().find(code);
    if (it != KeyNames().end()) return it->second;
    return std::wstring(1, static_cast<wchar_t>(code));
}

bool CKeyMouseTipQueue::IsTextKey(int code) {
    return (code >= 48 && code <= 57) || (code >= 65 && code <= 90) || (code >= 96 && code <= 111) ||
           (code >= 186 && code <= 222);
}

void CKeyMouseTipQueue::Append(std::unique_ptr<CKeyMouseTip> tip) {
    while (!m_lines.empty() && static_cast<int>(m_lines.size()) >= m_maxLines) m_lines.erase(m_lines.begin());
    m_lines.push_back(std::move(tip));
}

void CKeyMouseTipQueue::AddKey(int code, int modifiers) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::wstring mods;
    const struct {
        int bit;
        int code;
    } order[] = {{kCtrl, 17}, {kShift, 16}, {kAlt, 18}};
    for (const auto& m : order) {
        if (!(modifiers & m.bit)) continue;
        if (!mods.empty()) mods += L" + ";
        mods += KeyName(m.code);
    }
    std::wstring name = KeyName(code);
    bool text = IsTextKey(code);

    CKeyMouseTip* line = nullptr;
    if (!m_lines.empty() && !m_lines.back()->closed && mods.empty() && text) {
        line = m_lines.back().get();
    } else {
        Append(std::make_unique<CKeyMouseTip>());
        line = m_lines.back().get();
    }
    if (!mods.empty()) {
        line->text = IsModifierKey(code) ? mods : mods + L" + " + name;
        line->closed = true;
    } else if (text) {
        line->text += name;
        if (static_cast<int>(line->text.size()) >= m_maxLineChars) line->closed = true;
    } else {
        line->text = name;
        line->closed = true;
    }
    line->level = 255.0f;
}

void CKeyMouseTipQueue::AddMouse(unsigned message) {
    std::lock_guard<std::mutex> guard(m_lock);
    const std::wstring* text = message == kLeftButtonDown    ? &m_leftText
                               : message == kRightButtonDown ? &m_rightText
                                                             : nullptr;
    if (!text) return;
    auto tip = std::make_unique<CKeyMouseTip>();
    tip->text = *text;
    tip->closed = true;
    Append(std::move(tip));
}

void CKeyMouseTipQueue::FadeTips(float step) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_lines.empty()) return;
    CKeyMouseTip& oldest = *m_lines.front();
    oldest.level -= m_lines.size() >= 2 ? 3 * step : step;
    if (oldest.level <= 0) m_lines.erase(m_lines.begin());
}

void CKeyMouseTipQueue::GetTips(std::vector<CKeyMouseTip>& tips) {
    std::lock_guard<std::mutex> guard(m_lock);
    tips.clear();
    for (const auto& line : m_lines) tips.push_back(*line);
}

void CKeyMouseTipQueue::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lines.clear();
}

void CKeyMouseTipQueue::SetMaxLineChars(int count) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_maxLineChars = count;
}

void CKeyMouseTipQueue::SetMaxLines(int count) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_maxLines = count;
}

void CKeyMouseTipQueue::SetMouseTexts(const std::wstring& left, const std::wstring& right) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_leftText = left;
    m_rightText = right;
}
