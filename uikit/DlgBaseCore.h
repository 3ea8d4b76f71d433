#pragma once
// What the modal and the modeless window bases share: the private theme-style
// pool, the listener elements that see forwarded messages, the replacement
// tooltip and the display-change rule.
#include "platform/soui/SHostWnd.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace pugi {
class xml_node;
class xml_document;
}  // namespace pugi

namespace SOUI {
class SMgrTooltip;
}

namespace ombrilo::uikit {

class DlgBaseCore {
public:
    explicit DlgBaseCore(const SOUI::SStringW& themeName);
    ~DlgBaseCore();
    DlgBaseCore(const DlgBaseCore&) = delete;
    DlgBaseCore& operator=(const DlgBaseCore&) = delete;

    // Empties the private pool, loads the layout's theme block into it and
    // puts it (back) on the kit's pool stack; fills out with a copy of the
    // layout without its themeStyle, for the kit to build from.
    void PrepareLayout(const pugi::xml_node& root, pugi::xml_document& out);
    SOUI::SStylePool* GetStylePool() const { return m_stylePool.get(); }
    const SOUI::SStringW& GetThemeName() const { return m_themeName; }

    void AddMsgListener(SOUI::SWindow* element);
    void ClearMsgListeners() { m_listeners.clear(); }
    // Offers the message to the listeners in order; TRUE once one handled
    // it, its result in result. Listeners destroyed meanwhile are skipped.
    SOUI::BOOL ForwardToListeners(SOUI::UINT msg, SOUI::WPARAM wp, SOUI::LPARAM lp, SOUI::LRESULT& result);

    // Replaces the host's tooltip by the program's own (when wanted).
    void InstallTooltip(SOUI::SHostWnd& host);
    void RemoveTooltip(SOUI::SHostWnd& host);
    bool m_ownTooltip = true;

    // WM_DISPLAYCHANGE for the host whenever the screen's size changes.
    void WatchDisplay(SOUI::SHostWnd& host);
    // A window less high than its minimum grows to its minimum size, capped
    // by the new screen size (lParam: low word width, high word height).
    static void ApplyDisplayChange(SOUI::SHostWnd& host, const SOUI::CSize& minSize, SOUI::LPARAM lp);

private:
    std::shared_ptr<SOUI::SStylePool> m_stylePool;
    SOUI::SStringW m_themeName;
    std::vector<QPointer<SOUI::SWindow>> m_listeners;
    std::unique_ptr<SOUI::SMgrTooltip> m_tooltip;
};

}  // namespace ombrilo::uikit

namespace SOUI {
// The first <style> of the themeStyle node whose theme equals the name goes
// into the pool (the application's global pool when none). -1 for an empty
// node, else 0 whether one matched or not.
int LoadThemeStyle(const pugi::xml_node& themeStyle, const SStringW& theme, SStylePool* pool);
}  // namespace SOUI
