#include "platform/soui/SHotKey.h"

#include "platform/soui/SAttr.h"

#include <QKeyEvent>
#include <QPainter>

namespace SOUI {

int QtKeyToVk(int k) {
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return 0x41 + (k - Qt::Key_A);
    if (k >= Qt::Key_0 && k <= Qt::Key_9) return 0x30 + (k - Qt::Key_0);
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 0x70 + (k - Qt::Key_F1);
    switch (k) {
        case Qt::Key_Space: return 0x20;
        case Qt::Key_Return:
        case Qt::Key_Enter: return 0x0D;
        case Qt::Key_Escape: return 0x1B;
        case Qt::Key_Tab: return 0x09;
        case Qt::Key_Backspace: return 0x08;
        case Qt::Key_Insert: return 0x2D;
        case Qt::Key_Delete: return 0x2E;
        case Qt::Key_Home: return 0x24;
        case Qt::Key_End: return 0x23;
        case Qt::Key_PageUp: return 0x21;
        case Qt::Key_PageDown: return 0x22;
        case Qt::Key_Left: return 0x25;
        case Qt::Key_Up: return 0x26;
        case Qt::Key_Right: return 0x27;
        case Qt::Key_Down: return 0x28;
        case Qt::Key_Pause: return 0x13;
        case Qt::Key_Print: return 0x2C;
        case Qt::Key_Semicolon: return 0xBA;
        case Qt::Key_Equal: return 0xBB;
        case Qt::Key_Comma: return 0xBC;
        case Qt::Key_Minus: return 0xBD;
        case Qt::Key_Period: return 0xBE;
        case Qt::Key_Slash: return 0xBF;
        case Qt::Key_QuoteLeft: return 0xC0;
        case Qt::Key_BracketLeft: return 0xDB;
        case Qt::Key_Backslash: return 0xDC;
        case Qt::Key_BracketRight: return 0xDD;
        case Qt::Key_Apostrophe: return 0xDE;
    }
    return 0;
}

SStringW VkName(int vk) {
    if ((vk >= 0x41 && vk <= 0x5A) || (vk >= 0x30 && vk <= 0x39)) return SStringW(1, wchar_t(vk));
    if (vk >= 0x70 && vk <= 0x87) return SStringW::Fmt(L"F%d", vk - 0x70 + 1);
    if (vk >= 0x60 && vk <= 0x69) return SStringW::Fmt(L"Num %d", vk - 0x60);
    switch (vk) {
        case 0x20: return L"Space";
        case 0x0D: return L"Enter";
        case 0x1B: return L"Esc";
        case 0x09: return L"Tab";
        case 0x08: return L"Backspace";
        case 0x2D: return L"Insert";
        case 0x2E: return L"Delete";
        case 0x24: return L"Home";
        case 0x23: return L"End";
        case 0x21: return L"PageUp";
        case 0x22: return L"PageDown";
        case 0x25: return L"Left";
        case 0x26: return L"Up";
        case 0x27: return L"Right";
        case 0x28: return L"Down";
        case 0x13: return L"Pause";
        case 0x2C: return L"PrintScreen";
        case 0xBA: return L";";
        case 0xBB: return L"=";
        case 0xBC: return L",";
        case 0xBD: return L"-";
        case 0xBE: return L".";
        case 0xBF: return L"/";
        case 0xC0: return L"`";
        case 0xDB: return L"[";
        case 0xDC: return L"\\";
        case 0xDD: return L"]";
        case 0xDE: return L"'";
    }
    return SStringW();
}

SStringW FormatHotKey(int vk, int mods) {
    SStringW s;
    auto add = [&](const wchar_t* part) {
        if (!s.empty()) s += L" + ";
        s += part;
    };
    if (mods & MOD_CONTROL) add(L"ctrl");
    if (mods & MOD_SHIFT) add(L"shift");
    if (mods & MOD_ALT) add(L"alt");
    SStringW key = VkName(vk);
    if (!key.empty())
        add(key.c_str());
    else if (!s.empty())
        s += L" + ";  // modifiers held, key still to come
    return s;
}

SHotKeyCtrl::SHotKeyCtrl() {
    setFocusPolicy(Qt::StrongFocus);
    m_style.cursor = L"ibeam";
    ApplyCursor();
}

HRESULT SHotKeyCtrl::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"invalidComb")
        m_invalidComb = ParseInt(value, 0);
    else if (name == L"defCombKey")
        m_defMods = ParseInt(value, 0);
    else if (name == L"combKey")
        SetHotKey(m_vk, ParseInt(value, 0));
    else if (name == L"hotKey")
        SetHotKey(ParseInt(value, 0), m_mods);
    else if (name == L"wantTab" || name == L"imedisable")
        return S_OK;
    else
        return SWindow::SetAttribute(name, value, bLoading);
    return S_OK;
}

void SHotKeyCtrl::SetRule(int invalidComb, int defMods) {
    m_invalidComb = invalidComb;
    m_defMods = defMods;
}

int SHotKeyCtrl::Checked(int mods) const {
    int a = mods & MOD_ALT, c = mods & MOD_CONTROL, s = mods & MOD_SHIFT;
    int comb = !a && !c && !s  ? HKCOMB_NONE
               : s && !c && !a ? HKCOMB_S
               : c && !s && !a ? HKCOMB_C
               : a && !s && !c ? HKCOMB_A
               : s && c && !a  ? HKCOMB_SC
               : s && a && !c  ? HKCOMB_SA
               : c && a && !s  ? HKCOMB_CA
                               : HKCOMB_SCA;
    return (m_invalidComb & comb) ? m_defMods : mods;
}

void SHotKeyCtrl::SetHotKey(int vk, int mods) {
    m_vk = vk;
    m_mods = mods & (MOD_ALT | MOD_CONTROL | MOD_SHIFT);
    UpdateText(-1);
}

void SHotKeyCtrl::UpdateText(int liveMods) {
    m_strText = liveMods >= 0 ? FormatHotKey(0, liveMods) : FormatHotKey(m_vk, m_mods);
    update();
}

namespace {
int ModsOf(Qt::KeyboardModifiers m) {
    return ((m & Qt::AltModifier) ? MOD_ALT : 0) | ((m & Qt::ControlModifier) ? MOD_CONTROL : 0) |
           ((m & Qt::ShiftModifier) ? MOD_SHIFT : 0);
}
}  // namespace

void SHotKeyCtrl::keyPressEvent(QKeyEvent* e) {
    int vk = QtKeyToVk(e->key());
    int mods = ModsOf(e->modifiers());
    if (!vk) {
        // A modifier alone: show what is held so far.
        UpdateText(mods);
        e->accept();
        return;
    }
    SetHotKey(vk, Checked(mods));
    e->accept();
}

void SHotKeyCtrl::keyReleaseEvent(QKeyEvent* e) {
    // Modifiers let go without a key: back to the stored combination.
    if (!QtKeyToVk(e->key())) UpdateText(-1);
    e->accept();
}

void SHotKeyCtrl::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    DrawSkin(p, rect(), GetState());
    if (!m_strText.empty()) DrawText(p, ContentRect());
}

}  // namespace SOUI
