#pragma once
// The program's icon in the notification area ("shellnotifyicon"), placed in
// the main window's layout. It draws nothing in the window. A left click
// brings the host window forward; a right click opens the menu named by
// "menu", whose chosen command reaches the host as WM_COMMAND. Clicks are
// ignored while a modal dialog is open. The tray host coming back (a
// restarted panel) gets the icon again from the toolkit underneath.
#include "platform/soui/SMenu.h"
#include "platform/soui/SWindow.h"

#include <QIcon>

#include <functional>
#include <memory>
#include <vector>

class QSystemTrayIcon;

namespace SOUI {

class SShellNotifyIcon : public SWindow {
    SOUI_CLASS_NAME(SShellNotifyIcon, SWindow, L"shellnotifyicon")
public:
    enum MenuKind : int { kMenuEx = 0, kMenuRoot = 1, kMenuNone = 2 };
    // The tip field holds 127 characters and its terminator.
    static constexpr size_t kMaxTip = 127;

    SShellNotifyIcon();
    ~SShellNotifyIcon() override;

    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    void OnInitFinished(const pugi::xml_node& node) override;
    void OnDestroy() override;
    CSize GetDesiredSize(int wHint = -1, int hHint = -1) override { return CSize(0, 0); }

    // Fills a "menuRoot" menu by the program's state each time it opens.
    using MenuFiller = std::function<void(SMenu&)>;
    void SetMenuFiller(MenuFiller filler) { m_filler = std::move(filler); }

    // A mouse message from the tray (WM_LBUTTONDOWN or WM_RBUTTONDOWN).
    void OnTrayMessage(UINT mouseMsg);
    // Loads the menu as it would open (filled for kind 1); false for no menu.
    bool PrepareMenu(SMenu& menu);

    int GetMenuKind() const { return m_menuKind; }
    const SStringW& GetTip() const { return m_tip; }
    size_t GetIconCount() const { return m_icons.size(); }
    int GetIconIndex() const { return m_defIconIdx; }
    bool IsIconAdded() const;
    QSystemTrayIcon* GetTrayIcon() const { return m_tray.get(); }
    // Whether a tray host exists to show the icon.
    static bool IsTrayAvailable();

private:
    void LoadIcons(const SStringW& list);
    void ApplyTip();

    std::unique_ptr<QSystemTrayIcon> m_tray;
    std::vector<QIcon> m_icons;
    QIcon m_shownIcon;
    SStringW m_menuRes, m_tip;
    int m_menuKind = kMenuNone;
    int m_defIconIdx = 0;
    MenuFiller m_filler;
};

}  // namespace SOUI
