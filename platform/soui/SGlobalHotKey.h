#pragma once
// System-wide hot keys: a key grabbed on the X root window for a window of
// the kit. The program keeps its key codes and MOD_* bits as stored in its
// settings; they are turned into X key codes and modifier masks only here.
// A press is posted to the window as WM_HOTKEY (wParam the id, lParam the
// MOD_* bits in the low word and the key code in the high word).
#include "platform/soui/SHotKey.h"
#include "platform/soui/SouiTypes.h"

namespace SOUI {

enum : int { MOD_WIN = 8, MOD_NOREPEAT = 0x4000 };

// The X keysym of a key code; 0 for a code that has no key here.
unsigned long VkToKeysym(int vk);
// The key code of an X keysym, the inverse of VkToKeysym, plus the keys only
// observed (left/right modifiers, the windows keys, the keypad's navigation
// level); 0 for a keysym without a code. Letters map in either case.
int KeysymToVk(unsigned long keysym);
// The X modifier mask of MOD_* bits (Mod1 Alt, Control, Shift, Mod4 Super).
unsigned ModsToXMask(int mods);

// Main thread. FALSE when the key has no X key code, the window is not a
// window, the id is already registered for the window, or another client
// holds the key (the grab is then undone).
BOOL RegisterHotKey(HWND h, int id, UINT mods, UINT vk);
// FALSE when nothing was registered under the id for the window.
BOOL UnregisterHotKey(HWND h, int id);

}  // namespace SOUI
