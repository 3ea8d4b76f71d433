#include "platform/soui/SMenu.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"

#include <QAction>
#include <QMenu>
#include <QPainter>
#include <pugixml.hpp>

namespace SOUI {

struct SMenu::Impl {
    SStringW trCtx;
    std::shared_ptr<ISkinObj> iconSkin;
};

SMenu::SMenu() : m_menu(std::make_unique<QMenu>()), m_impl(std::make_unique<Impl>()) {}
SMenu::~SMenu() = default;

namespace {
QIcon IconFrom(const std::shared_ptr<ISkinObj>& skin, int index) {
    if (!skin || index < 0 || index >= skin->GetStates()) return QIcon();
    CSize s = skin->GetSkinSize();
    if (s.cx <= 0 || s.cy <= 0) return QIcon();
    QPixmap pm(s.cx, s.cy);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    skin->Draw(p, QRect(0, 0, s.cx, s.cy), index);
    return QIcon(pm);
}

QString Css(const pugi::xml_node& root) {
    // The root's own attributes, else those of its style classes, as windows
    // take them (the last one given wins).
    const AttrList attrs = SApplication::GetNodeAttributes(root);
    auto attr = [&](const char* n) {
        const SStringW name = Utf82W(n);
        for (auto it = attrs.rbegin(); it != attrs.rend(); ++it)
            if (it->first == name) return it->second;
        return SStringW();
    };
    QString item, menu;
    if (auto h = ParseInt(attr("itemHeight"), 0); h > 0) item += QString("min-height:%1px;padding:0 16px;").arg(h);
    if (auto c = ParseColor(attr("colorText"))) item += "color:" + KitColorToQColor(*c).name(QColor::HexArgb) + ";";
    if (auto c = ParseColor(attr("colorBkgnd")))
        menu += "background:" + KitColorToQColor(*c).name(QColor::HexArgb) + ";";
    if (auto w = ParseInt(attr("minWidth"), 0); w > 0) menu += QString("min-width:%1px;").arg(w);
    // The program's default font, as its windows draw text, rather than the
    // toolkit's own: every menu, whatever its entries, shows one font.
    auto* app = SApplication::getSingletonPtr();
    QFont f = app ? app->GetDefFont() : QFont();
    SStringW font = attr("font");
    if (!font.empty()) ApplyFontString(f, font);
    if (app) menu += QString("font-family:\"%1\";").arg(f.family());
    if (!font.empty() && f.pixelSize() > 0) menu += QString("font-size:%1px;").arg(f.pixelSize());
    return QString(
               "QMenu{%1 border:1px solid #dddddd; border-radius:4px;} QMenu::item{%2} "
               "QMenu::item:selected{background:#fff3ea;}")
        .arg(menu, item);
}
}  // namespace

BOOL SMenu::LoadMenu(const SStringW& resId) {
    auto* app = SApplication::getSingletonPtr();
    pugi::xml_document doc;
    if (!app || !app->LoadXmlDocument(doc, resId)) return FALSE;
    pugi::xml_node root = doc.child("menuRoot");
    if (!root) root = doc.child("menu");
    if (!root) return FALSE;
    m_menu->clear();
    m_impl->trCtx = Utf82W(root.attribute("trCtx").value());
    m_impl->iconSkin = app->GetSkin(Utf82W(root.attribute("iconSkin").value()));
    m_menu->setStyleSheet(Css(root));
    for (auto it : root.children()) {
        std::string tag = it.name();
        if (tag == "sep") {
            InsertMenu(UINT(-1), MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
        } else if (tag == "item") {
            InsertMenu(UINT(-1), MF_BYPOSITION | (it.attribute("check").as_bool() ? UINT(MF_CHECKED) : 0u),
                       uintptr_t(it.attribute("id").as_uint()), Utf82W(it.attribute("text").value()).c_str(),
                       it.attribute("icon") ? it.attribute("icon").as_int() : -1);
        }
    }
    return TRUE;
}

BOOL SMenu::InsertMenu(UINT pos, UINT flags, uintptr_t id, const wchar_t* text, int icon) {
    auto actions = m_menu->actions();
    QAction* before = (flags & MF_BYPOSITION) && pos < UINT(actions.size()) ? actions[int(pos)] : nullptr;
    QAction* a = new QAction(m_menu.get());
    if (flags & MF_SEPARATOR) {
        a->setSeparator(true);
    } else {
        auto* app = SApplication::getSingletonPtr();
        SStringW t = text ? SStringW(text) : SStringW();
        a->setText(ToQString(app ? app->tr(t, m_impl->trCtx) : t));
        a->setData(QVariant::fromValue<qulonglong>(id));
        // Only a checked entry is checkable: the style draws an empty box
        // beside every unchecked checkable entry, where nothing belongs.
        a->setCheckable(flags & MF_CHECKED);
        a->setChecked(flags & MF_CHECKED);
        a->setIcon(IconFrom(m_impl->iconSkin, icon));
    }
    m_menu->insertAction(before, a);
    return TRUE;
}

BOOL SMenu::CheckMenuItem(UINT item, UINT flags) {
    auto actions = m_menu->actions();
    QAction* a = nullptr;
    if (flags & MF_BYPOSITION) {
        if (item < UINT(actions.size())) a = actions[int(item)];
    } else {
        for (QAction* x : actions)
            if (!x->isSeparator() && x->data().toULongLong() == item) a = x;
    }
    if (!a || a->isSeparator()) return FALSE;
    a->setCheckable(flags & MF_CHECKED);
    a->setChecked(flags & MF_CHECKED);
    return TRUE;
}

BOOL SMenu::IsItemChecked(UINT pos) const {
    auto actions = m_menu->actions();
    return pos < UINT(actions.size()) && actions[int(pos)]->isChecked();
}

int SMenu::GetMenuItemCount() const { return int(m_menu->actions().size()); }

uintptr_t SMenu::GetMenuItemID(int pos) const {
    auto actions = m_menu->actions();
    if (pos < 0 || pos >= actions.size() || actions[pos]->isSeparator()) return 0;
    return uintptr_t(actions[pos]->data().toULongLong());
}

SStringW SMenu::GetMenuItemText(int pos) const {
    auto actions = m_menu->actions();
    if (pos < 0 || pos >= actions.size()) return SStringW();
    return ToWString(actions[pos]->text());
}

UINT SMenu::TrackPopupMenu(UINT flags, int x, int y, HWND owner, int) {
    QSize s = m_menu->sizeHint();
    QPoint at(x, y);
    if (flags & TPM_RIGHTALIGN) at.rx() -= s.width();
    if (flags & TPM_BOTTOMALIGN) at.ry() -= s.height();
    QAction* chosen = m_menu->exec(at);
    UINT id = chosen ? UINT(chosen->data().toULongLong()) : 0;
    if (flags & TPM_RETURNCMD) return id;
    if (id && IsWindow(owner)) PostMessage(owner, WM_COMMAND, MAKEWPARAM(int(id), 0), 0);
    return id ? TRUE : FALSE;
}

}  // namespace SOUI
