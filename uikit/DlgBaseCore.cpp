#include "uikit/DlgBaseCore.h"

#include "platform/soui/SApp.h"
#include "uikit/SMgrTooltip.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <pugixml.hpp>

#include <algorithm>

namespace SOUI {
int LoadThemeStyle(const pugi::xml_node& themeStyle, const SStringW& theme, SStylePool* pool) {
    if (!themeStyle) return -1;
    if (!pool) {
        auto* app = SApplication::getSingletonPtr();
        if (!app) return 0;
        pool = &app->GetGlobalStylePool();
    }
    pool->LoadThemeStyle(themeStyle, theme);
    return 0;
}
}  // namespace SOUI

using namespace SOUI;

namespace ombrilo::uikit {

DlgBaseCore::DlgBaseCore(const SStringW& themeName)
    : m_stylePool(std::make_shared<SStylePool>()), m_themeName(themeName) {}

DlgBaseCore::~DlgBaseCore() {
    if (auto* app = SApplication::getSingletonPtr()) app->PopStylePool(m_stylePool.get());
}

void DlgBaseCore::PrepareLayout(const pugi::xml_node& root, pugi::xml_document& out) {
    auto* app = SApplication::getSingletonPtr();
    if (app) app->PopStylePool(m_stylePool.get());
    *m_stylePool = SStylePool();
    LoadThemeStyle(root.child("themeStyle"), m_themeName, m_stylePool.get());
    // Pushed before the elements are built, so its classes win over the
    // global ones; it stays until the window object goes.
    if (app) app->PushStylePool(m_stylePool);
    out.reset();
    if (!root) return;
    pugi::xml_node copy = out.append_copy(root);
    // The kit would load the block again under its own default theme.
    while (auto t = copy.child("themeStyle")) copy.remove_child(t);
}

void DlgBaseCore::AddMsgListener(SWindow* element) {
    if (element) m_listeners.emplace_back(element);
}

BOOL DlgBaseCore::ForwardToListeners(UINT msg, WPARAM wp, LPARAM lp, LRESULT& result) {
    auto list = m_listeners;  // a listener may register another
    for (auto& l : list) {
        if (!l) continue;
        BOOL handled = FALSE;
        LRESULT r = l->SendSwndMessage(msg, wp, lp, &handled);
        if (handled) {
            result = r;
            return TRUE;
        }
    }
    return FALSE;
}

void DlgBaseCore::InstallTooltip(SHostWnd& host) {
    if (!m_ownTooltip || m_tooltip) return;
    m_tooltip = std::make_unique<SMgrTooltip>();
    host.SetToolTip(m_tooltip.get());
}

void DlgBaseCore::RemoveTooltip(SHostWnd& host) {
    if (!m_tooltip) return;
    if (host.GetToolTip() == m_tooltip.get()) host.SetToolTip(nullptr);
    m_tooltip.reset();
}

void DlgBaseCore::WatchDisplay(SHostWnd& host) {
    QWidget* w = host.GetHostWidget();
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!w || !screen) return;
    HWND h = host.m_hWnd;
    // The widget is the connection's context: it ends with the window.
    QObject::connect(screen, &QScreen::geometryChanged, w, [h](const QRect& g) {
        ::SOUI::SendMessage(h, WM_DISPLAYCHANGE, 32, MAKELPARAM(g.width(), g.height()));
    });
}

void DlgBaseCore::ApplyDisplayChange(SHostWnd& host, const CSize& minSize, LPARAM lp) {
    if (minSize.cx == 0 || minSize.cy == 0) return;
    CRect rc = host.GetWindowRect();
    if (rc.Height() >= minSize.cy) return;
    int screenW = LOWORD(uintptr_t(lp)), screenH = HIWORD(uintptr_t(lp));
    int w = rc.Width() < minSize.cx ? std::min(minSize.cx, screenW) : rc.Width();
    int h = std::min(minSize.cy, screenH);
    host.MoveWindow(rc.left, rc.top, w, h, TRUE);
}

}  // namespace ombrilo::uikit
