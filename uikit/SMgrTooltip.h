#pragma once
// The program's tooltip in every window: a small dispatcher in front of one
// common tooltip window.
#include "platform/soui/SHostWnd.h"

#include <map>

namespace SOUI {

class SMgrTooltip : public IToolTip {
public:
    // Creates the common tooltip window under key 0.
    SMgrTooltip();
    ~SMgrTooltip() override;
    SMgrTooltip(const SMgrTooltip&) = delete;
    SMgrTooltip& operator=(const SMgrTooltip&) = delete;

    BOOL FilterMessage(MSG* msg) override;
    void SetTip(const TIPID& id, const CRect& rc, const SStringW& text, int scale) override;
    void ClearTip() override;
    void RelayMouseMessage(const MSG* msg) override;

    // The common tooltip (key 0).
    IToolTip* GetCommonTip() const;

private:
    std::map<SWND, IToolTip*> m_tips;
};

}  // namespace SOUI
