#pragma once
// Hot-key field and the key tables it shares with the global hot-key layer.
// Keys are stored as virtual-key codes with modifier bits (1 Alt, 2 Ctrl,
// 4 Shift), as "setting.ini" keeps them: (vk << 16) | mods.
#include "platform/soui/SWindow.h"

namespace SOUI {

enum : int { MOD_ALT = 1, MOD_CONTROL = 2, MOD_SHIFT = 4 };
// Modifier combinations for invalidComb.
enum : int {
    HKCOMB_NONE = 1,
    HKCOMB_S = 2,
    HKCOMB_C = 4,
    HKCOMB_A = 8,
    HKCOMB_SC = 0x10,
    HKCOMB_SA = 0x20,
    HKCOMB_CA = 0x40,
    HKCOMB_SCA = 0x80,
};

// 0 for keys without a code (and for lone modifiers).
int QtKeyToVk(int qtKey);
// "R", "F1", "5", "Space", "Num 3", ";" ...; empty for an unknown code.
SStringW VkName(int vk);
// "ctrl + shift + R": lower-case modifiers in the order ctrl, shift, alt.
SStringW FormatHotKey(int vk, int mods);

class SHotKeyCtrl : public SWindow {
    SOUI_CLASS_NAME(SHotKeyCtrl, SWindow, L"hotkey")
public:
    SHotKeyCtrl();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Sets and redraws; the window text becomes the display form.
    virtual void SetHotKey(int vk, int mods);
    void GetHotKey(int& vk, int& mods) const {
        vk = m_vk;
        mods = m_mods;
    }
    // Combinations in invalidComb are replaced by defCombKey's modifiers.
    void SetRule(int invalidComb, int defMods);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void OnPaint(QPainter& p) override;
    void UpdateText(int liveMods);
    int Checked(int mods) const;
    int m_vk = 0, m_mods = 0;
    int m_invalidComb = 0, m_defMods = 0;
};

}  // namespace SOUI
