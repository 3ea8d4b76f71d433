#pragma once
// The keystroke overlay: a small top-most window near the bottom-left of
// the screen showing the keys pressed and the buttons clicked as rounded
// lines that fade away. It owns the overlay's look ("config-keyboard.ini")
// and runs the key and mouse watch only while it is switched on.
#include <vector>

#include "common/FileKeyboard.h"
#include "core/Singleton.h"
#include "uikit/SDlgBaseWnd.h"

class SDlgTipKeyboardMouse : public SOUI::SDlgBaseWnd, public CSingleton<SDlgTipKeyboardMouse> {
public:
    static constexpr int kMaxLineChars = 20;
    static constexpr SOUI::UINT kFadeTimer = 2;
    static constexpr SOUI::UINT kDpiChanged = 2024;

    ~SDlgTipKeyboardMouse() override;

    // Creates the window hidden (start-up).
    void CreateHidden();
    CFileKeyboard& GetSetting() { return m_setting; }
    void SetEnable(bool enable);
    void Relayout();
    void Refresh();
    void Place();
    // Writes "config-keyboard.ini" now (the options dialog closing).
    bool SaveSetting() { return m_setting.Save(); }
    // One fade tick, as the timer runs it (tests drive it directly).
    void OnFadeTick();
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    SOUI::SWindow* GetLine(int i) const { return m_lines[size_t(i)]; }
    // Without a compositor the window cannot be see-through: it is cut to
    // the rounded shapes of the lines it shows.
    bool IsShaped() const { return m_shaped; }

    using BOOL = SOUI::BOOL;  // the message map macros name it unqualified
    BEGIN_MSG_MAP_EX(SDlgTipKeyboardMouse)
    MSG_WM_INITDIALOG(OnInitDialog)
    MSG_WM_TIMER(OnTimer)
    MESSAGE_HANDLER_EX(kDpiChanged, OnDpiChanged)
    MESSAGE_HANDLER_EX(SOUI::WM_SIZE, OnSize)
    CHAIN_MSG_MAP(SOUI::SDlgBaseWnd)
    END_MSG_MAP()

private:
    friend class CSingleton<SDlgTipKeyboardMouse>;
    SDlgTipKeyboardMouse();
    BOOL OnInitDialog(SOUI::HWND focus, SOUI::LPARAM lp);
    void OnTimer(uintptr_t id);
    SOUI::LRESULT OnDpiChanged(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    SOUI::LRESULT OnSize(SOUI::UINT, SOUI::WPARAM, SOUI::LPARAM);
    bool IsHovered() const;
    void UpdateShape();

    CFileKeyboard m_setting;
    SOUI::SWindow* m_container = nullptr;
    std::vector<SOUI::SWindow*> m_lines;
    bool m_shaped = false;  // no compositor, seen when the overlay was laid out
};
