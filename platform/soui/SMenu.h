#pragma once
// Pop-up menus from menu resources: SMENU (root <menuRoot>) and SMENUEX
// (root <menu>), <item id text icon check/> and <sep/> children. Root
// attributes: iconSkin (picture strip indexed by an item's icon), itemHeight,
// minWidth, iconBarWidth, font, colorText, colorBkgnd, trCtx.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <memory>

class QMenu;

namespace SOUI {

enum : UINT {
    MF_BYCOMMAND = 0x0,
    MF_STRING = 0x0,
    MF_UNCHECKED = 0x0,
    MF_CHECKED = 0x8,
    MF_BYPOSITION = 0x400,
    MF_SEPARATOR = 0x800,
};
enum : UINT {
    TPM_LEFTALIGN = 0x0,
    TPM_RIGHTALIGN = 0x8,
    TPM_TOPALIGN = 0x0,
    TPM_BOTTOMALIGN = 0x20,
    TPM_RETURNCMD = 0x100,
};

class SMenu {
public:
    SMenu();
    ~SMenu();
    SMenu(const SMenu&) = delete;
    SMenu& operator=(const SMenu&) = delete;

    // "SMENU:menu_tray", "SMENUEX:menu", "LAYOUTGLOBAL:menu_caption_ovs".
    BOOL LoadMenu(const SStringW& resId);
    // pos -1 (by position) appends. The text is translated with the menu's context.
    BOOL InsertMenu(UINT pos, UINT flags, uintptr_t id, const wchar_t* text, int icon = -1);
    BOOL CheckMenuItem(UINT item, UINT flags);
    BOOL IsItemChecked(UINT pos) const;
    int GetMenuItemCount() const;
    uintptr_t GetMenuItemID(int pos) const;  // 0 for a separator
    SStringW GetMenuItemText(int pos) const;
    // With TPM_RETURNCMD: the chosen id, 0 when dismissed. Without: posts
    // WM_COMMAND(id) to the owner and returns TRUE when something was chosen.
    UINT TrackPopupMenu(UINT flags, int x, int y, HWND owner, int scale = 100);
    QMenu* GetQMenu() const { return m_menu.get(); }

private:
    struct Impl;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<Impl> m_impl;
};

using SMenuEx = SMenu;

}  // namespace SOUI
