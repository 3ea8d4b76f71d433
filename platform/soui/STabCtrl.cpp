#include "platform/soui/STabCtrl.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"

#include <pugixml.hpp>

namespace SOUI {

HRESULT STabPage::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"title") {
        m_title = tr(value);
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

HRESULT STabCtrl::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"curSel") {
        m_curSel = ParseInt(value, 0);
        if (!bLoading) SetCurSel(m_curSel);
        return S_OK;
    }
    if (name == L"tabHeight") {
        m_tabHeight = std::max(0, ParseInt(value, 0));
        if (!bLoading) RequestRelayout();
        return S_OK;
    }
    if (name == L"animateSteps" || name == L"tabWidth" || name == L"tabAlign") return S_OK;
    return SWindow::SetAttribute(name, value, bLoading);
}

bool STabCtrl::CreateChildren(const pugi::xml_node& node) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    for (auto c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        if (std::string(c.name()) == "pages") {
            CreateChildren(c);
            continue;
        }
        SWindow* w = app->CreateWindowByName(Utf82W(c.name()));
        if (!w) continue;
        InsertChild(w);
        w->InitFromXml(c);
    }
    return true;
}

void STabCtrl::OnInitFinished(const pugi::xml_node&) {
    auto pages = Pages();
    if (m_curSel < 0 || m_curSel >= int(pages.size())) m_curSel = pages.empty() ? -1 : 0;
    ShowOnly(m_curSel);
}

std::vector<STabPage*> STabCtrl::Pages() const {
    std::vector<STabPage*> out;
    for (SWindow* c : GetChildren())
        if (c->IsClass(L"page")) out.push_back(static_cast<STabPage*>(c));
    return out;
}

STabPage* STabCtrl::GetItem(int index) const {
    auto pages = Pages();
    return index >= 0 && index < int(pages.size()) ? pages[size_t(index)] : nullptr;
}

void STabCtrl::ShowOnly(int index) {
    auto pages = Pages();
    for (size_t i = 0; i < pages.size(); ++i) pages[i]->SetVisible(int(i) == index ? TRUE : FALSE);
}

BOOL STabCtrl::SetCurSel(int index) {
    if (index < 0 || index >= GetItemCount()) return FALSE;
    if (index == m_curSel) return TRUE;
    EventTabSelChanging changing(this);
    changing.uOldSel = m_curSel;
    changing.uNewSel = index;
    FireEvent(changing);
    if (changing.bCancel) return FALSE;
    int old = m_curSel;
    m_curSel = index;
    ShowOnly(index);
    UpdateChildrenPosition();
    EventTabSelChanged changed(this);
    changed.uNewSel = index;
    changed.uOldSel = old;
    FireEvent(changed);
    return TRUE;
}

void STabCtrl::UpdateChildrenPosition() {
    QRect cr = ContentRect();
    CRect pageRc(cr.left(), cr.top() + m_tabHeight, cr.right() + 1, cr.bottom() + 1);
    // Pages fill the area under the headers; anything else lays out as usual.
    for (STabPage* p : Pages()) p->Move(pageRc);
}

}  // namespace SOUI
