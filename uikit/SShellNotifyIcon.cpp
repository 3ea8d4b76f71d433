#include "uikit/SShellNotifyIcon.h"

#include "common/WindowHelpers.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"
#include "uikit/ModalWndStack.h"

#include <QCursor>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <pugixml.hpp>

namespace SOUI {

namespace {
// "ICON_LOGO:16" -> the image at 16 x 16; no size keeps the image's own.
QIcon LoadSizedIcon(const SStringW& iconId) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return QIcon();
    SStringW name = iconId;
    int size = 0;
    size_t colon = iconId.rfind(L':');
    if (colon != SStringW::npos) {
        name = iconId.Mid(0, int(colon));
        size = int(wcstol(iconId.Mid(int(colon) + 1).c_str(), nullptr, 10));
    }
    name.Trim();
    QImage img = app->LoadImage(L"ICON:" + name);
    if (img.isNull()) return QIcon();
    if (size > 0) img = img.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return QIcon(QPixmap::fromImage(img));
}
}  // namespace

SShellNotifyIcon::SShellNotifyIcon() {
    m_msgTransparent = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SShellNotifyIcon::~SShellNotifyIcon() = default;

bool SShellNotifyIcon::IsTrayAvailable() { return QSystemTrayIcon::isSystemTrayAvailable(); }

bool SShellNotifyIcon::IsIconAdded() const { return m_tray && m_tray->isVisible(); }

void SShellNotifyIcon::LoadIcons(const SStringW& list) {
    m_icons.clear();
    for (const auto& one : SplitList(list, L';')) {
        QIcon icon = LoadSizedIcon(one);
        if (!icon.isNull()) m_icons.push_back(icon);
    }
}

HRESULT SShellNotifyIcon::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"ico") {
        LoadIcons(value);
        return S_OK;
    }
    if (name == L"tip") {
        if (value.empty()) return S_OK;
        m_tip = value.size() > kMaxTip ? value.Mid(0, int(kMaxTip)) : value;
        if (!bLoading) ApplyTip();
        return S_OK;
    }
    if (name == L"menu") {
        pugi::xml_document doc;
        auto* app = SApplication::getSingletonPtr();
        if (!app || !app->LoadXmlDocument(doc, value)) return S_OK;  // the kind stays
        std::string root = doc.document_element().name();
        if (root == "menu")
            m_menuKind = kMenuEx;
        else if (root == "menuRoot" || root == "menuItem")
            m_menuKind = kMenuRoot;
        else
            return S_OK;
        m_menuRes = value;
        return S_OK;
    }
    if (name == L"deficoidx") {
        m_defIconIdx = int(wcstol(value.c_str(), nullptr, 0));
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

void SShellNotifyIcon::ApplyTip() {
    if (m_tray) m_tray->setToolTip(ToQString(m_tip));
}

void SShellNotifyIcon::OnInitFinished(const pugi::xml_node& node) {
    SWindow::OnInitFinished(node);
    if (m_defIconIdx < 0 || m_defIconIdx >= int(m_icons.size())) m_defIconIdx = 0;
    m_shownIcon = m_icons.empty() ? LoadSizedIcon(L"ICON_LOGO:16") : m_icons[size_t(m_defIconIdx)];
    if (!m_tray) {
        m_tray = std::make_unique<QSystemTrayIcon>();
        QObject::connect(m_tray.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            if (r == QSystemTrayIcon::Trigger) OnTrayMessage(WM_LBUTTONDOWN);
            if (r == QSystemTrayIcon::Context) OnTrayMessage(WM_RBUTTONDOWN);
        });
    }
    m_tray->setIcon(m_shownIcon);
    ApplyTip();
    m_tray->show();
}

void SShellNotifyIcon::OnDestroy() {
    if (m_tray) m_tray->hide();
    m_tray.reset();
    m_icons.clear();
    SWindow::OnDestroy();
}

bool SShellNotifyIcon::PrepareMenu(SMenu& menu) {
    if (m_menuKind == kMenuNone || m_menuRes.empty()) return false;
    if (!menu.LoadMenu(m_menuRes)) return false;
    if (m_menuKind == kMenuRoot && m_filler) m_filler(menu);
    return true;
}

void SShellNotifyIcon::OnTrayMessage(UINT mouseMsg) {
    if (!CModalWndStack::Instance()->IsEmpty()) return;
    SHostWnd* host = GetContainer();
    if (!host) return;
    if (mouseMsg == WM_LBUTTONDOWN) {
        // A window hidden to the tray comes back first.
        if (!host->IsWindowVisible()) host->ShowWindow(SW_SHOW);
        if (host->IsIconic()) host->ShowWindow(SW_RESTORE);
        ActivateExistingWindow(XWnd(host->GetNativeWindowId()));
    } else if (mouseMsg == WM_RBUTTONDOWN) {
        SMenu menu;
        if (!PrepareMenu(menu)) return;
        QPoint at = QCursor::pos();
        menu.TrackPopupMenu(0, at.x(), at.y(), host->m_hWnd);
    }
}

}  // namespace SOUI
