#include "uikit/SMgrTooltip.h"

#include "uikit/STooltipCmn.h"

namespace SOUI {

SMgrTooltip::SMgrTooltip() {
    auto* tip = new STooltipCmn();
    if (!tip->CreateTipWindow()) {
        delete tip;
        return;
    }
    m_tips[0] = tip;
}

SMgrTooltip::~SMgrTooltip() {
    auto it = m_tips.find(0);
    // Its window's end deletes the object.
    if (it != m_tips.end())
        if (auto* cmn = dynamic_cast<STooltipCmn*>(it->second)) cmn->DestroyWindow();
    m_tips.clear();
}

IToolTip* SMgrTooltip::GetCommonTip() const {
    auto it = m_tips.find(0);
    return it == m_tips.end() ? nullptr : it->second;
}

BOOL SMgrTooltip::FilterMessage(MSG* msg) {
    for (auto& [key, tip] : m_tips)
        if (tip->FilterMessage(msg)) return TRUE;
    return FALSE;
}

void SMgrTooltip::SetTip(const TIPID& id, const CRect& rc, const SStringW& text, int scale) {
    auto it = m_tips.find(id.dwHi);
    if (it == m_tips.end()) it = m_tips.find(0);
    if (it != m_tips.end()) it->second->SetTip(id, rc, text, scale);
}

void SMgrTooltip::ClearTip() {
    for (auto& [key, tip] : m_tips) tip->ClearTip();
}

void SMgrTooltip::RelayMouseMessage(const MSG* msg) {
    for (auto& [key, tip] : m_tips) tip->RelayMouseMessage(msg);
}

}  // namespace SOUI
