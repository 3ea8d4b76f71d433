#include "uikit/SDlgBaseWnd.h"

#include "common/MgrMainThreadTask.h"
#include "uikit/ThemeName.h"

#include <pugixml.hpp>

namespace SOUI {

SDlgBaseWnd::SDlgBaseWnd(const SStringW& layout) : SDlgBaseWnd(layout, ombrilo::uikit::GetDlgThemeName()) {}

SDlgBaseWnd::SDlgBaseWnd(const SStringW& layout, const SStringW& themeName) : SHostWnd(layout), m_core(themeName) {}

SDlgBaseWnd::~SDlgBaseWnd() {
    // The tooltip window goes before the pool and the kit window.
    m_core.RemoveTooltip(*this);
}

BOOL SDlgBaseWnd::InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) {
    pugi::xml_document doc;
    m_core.PrepareLayout(xmlRoot, doc);
    return SHostWnd::InitFromXml(doc.first_child(), nWidth, nHeight);
}

BOOL SDlgBaseWnd::ProcessWindowMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam, LRESULT& lResult,
                                       DWORD msgMapID) {
    switch (uMsg) {
        case WM_INITDIALOG:
            // Tasks handed over before the target window existed.
            CMainThreadDispatcher::Instance().FlushPending();
            return FALSE;
        case WM_CREATE:
            m_core.InstallTooltip(*this);
            m_core.WatchDisplay(*this);
            return FALSE;
        case WM_DESTROY: m_core.RemoveTooltip(*this); return FALSE;
        case WM_DISPLAYCHANGE:
            ombrilo::uikit::DlgBaseCore::ApplyDisplayChange(*this, m_minSize, lParam);
            lResult = 0;
            return TRUE;
        case WM_COPYDATA:
        case WM_COMMAND:
        case WM_TIMER: return m_core.ForwardToListeners(uMsg, wParam, lParam, lResult);
        case WM_MAINTHREAD_TASK:
            CMainThreadDispatcher::Instance().OnTaskMessage(m_hWnd, uMsg, wParam, lParam);
            lResult = 0;
            return TRUE;
        default: break;
    }
    if (uMsg >= WM_USER) return m_core.ForwardToListeners(uMsg, wParam, lParam, lResult);
    return FALSE;
}

}  // namespace SOUI
