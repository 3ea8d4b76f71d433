#include "dialogs/KeyMouseHook.h"

#include "platform/soui/SGlobalHotKey.h"

namespace {
CKeyMouseHook*& TheHook() {
    static CKeyMouseHook* hook = nullptr;
    return hook;
}

// Bit of a modifier key in the held state (160..165: left/right Shift, Ctrl
// and Alt), 0 for other keys.
int HeldBit(int vk) { return vk >= 160 && vk <= 165 ? 1 << (vk - 160) : 0; }

int ModifiersOf(int held) {
    int mods = 0;
    if (held & (HeldBit(162) | HeldBit(163))) mods |= CKeyMouseTipQueue::kCtrl;
    if (held & (HeldBit(160) | HeldBit(161))) mods |= CKeyMouseTipQueue::kShift;
    if (held & (HeldBit(164) | HeldBit(165))) mods |= CKeyMouseTipQueue::kAlt;
    return mods;
}
}  // namespace

CKeyMouseHook* CKeyMouseHook::Instance() {
    if (!TheHook()) TheHook() = new CKeyMouseHook;
    return TheHook();
}

void CKeyMouseHook::Release() {
    delete TheHook();
    TheHook() = nullptr;
}

CKeyMouseHook::~CKeyMouseHook() { Enable(false); }

bool CKeyMouseHook::Enable(bool enable) {
    if (enable && !m_listener.running()) {
        CKeyMouseTipQueue::Global().Clear();
        m_heldModifiers = 0;
        m_listener.Start([this](const ombrilo::x11::Click& e) { OnInput(e); }, {},
                         ombrilo::x11::ClickListener::kPresses | ombrilo::x11::ClickListener::kKeys);
    } else if (!enable && m_listener.running()) {
        m_listener.Stop();
        CKeyMouseTipQueue::Global().Clear();
    }
    return enable;
}

void CKeyMouseHook::OnInput(const ombrilo::x11::Click& event) {
    auto& queue = CKeyMouseTipQueue::Global();
    if (!event.key) {
        if (event.released) return;
        if (event.button == 1) queue.AddMouse(CKeyMouseTipQueue::kLeftButtonDown);
        if (event.button == 3) queue.AddMouse(CKeyMouseTipQueue::kRightButtonDown);
        return;
    }
    int vk = SOUI::KeysymToVk(event.keysym);
    if (event.released) {
        m_heldModifiers &= ~HeldBit(vk);
        return;
    }
    // The modifiers count as they were before this key went down, so Ctrl
    // alone reads "CTRL", not "CTRL + CTRL".
    if (vk) queue.AddKey(vk, ModifiersOf(m_heldModifiers));
    m_heldModifiers |= HeldBit(vk);
}
