#include "platform/soui/SDropDownWnd.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SString.h"

#include <QKeyEvent>
#include <pugixml.hpp>

namespace SOUI {

SDropDownWnd::SDropDownWnd(ISDropDownOwner* owner)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_owner(owner) {
    // The press that closes it stays with it: a second press on the owner's
    // drop button must not open a new one at once.
    setAttribute(Qt::WA_NoMouseReplay);
    setAttribute(Qt::WA_ShowWithoutActivating);
    m_root = new SWindow();
    m_root->setParent(this);
    m_root->GetStyle().colorBkgnd = RGBA(255, 255, 255, 255);
}

SDropDownWnd::~SDropDownWnd() {
    if (!m_ending) {
        m_ending = true;
        if (m_owner) m_owner->OnDestroyDropDown(this);
    }
}

void SDropDownWnd::InitFromStyle(const pugi::xml_node& style) {
    auto* app = SApplication::getSingletonPtr();
    for (auto a : style.attributes()) {
        std::string n = a.name();
        if (n == "offset-x" || n == "offset-y" || n == "pos" || n == "size") continue;
        SStringW v = Utf82W(a.value());
        m_root->SetAttribute(Utf82W(a.name()), app ? app->ResolveValue(v) : v, TRUE);
    }
}

bool SDropDownWnd::Create(const CRect& rc) {
    setGeometry(rc.left, rc.top, rc.Width(), rc.Height());
    m_root->setGeometry(0, 0, rc.Width(), rc.Height());
    if (m_owner) m_owner->OnCreateDropDown(this);
    m_root->Move(CRect(0, 0, rc.Width(), rc.Height()));
    show();
    return true;
}

void SDropDownWnd::EndDropDown() {
    if (m_ending) return;
    m_ending = true;
    hide();
    if (m_owner) m_owner->OnDestroyDropDown(this);
    deleteLater();
}

void SDropDownWnd::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Qt hides a pop-up on an outside click: that ends it.
    EndDropDown();
}

void SDropDownWnd::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_root->Move(CRect(0, 0, width(), height()));
}

void SDropDownWnd::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        EndDropDown();
        return;
    }
    QWidget::keyPressEvent(e);
}

}  // namespace SOUI
