#pragma once
// A dark bubble with an element's text, shown above the element while the
// mouse is over it. One bubble serves any number of elements.
#include "uikit/SDlgBase.h"

#include <map>
#include <memory>

namespace SOUI {

class SDlgTipMsg : public SOUI::SDlgBase {
public:
    SDlgTipMsg();
    ~SDlgTipMsg() override;

    // Creates the window hidden, with no owner.
    bool CreateHidden();
    // Registers (or replaces) the element's text; hover shows the bubble,
    // leaving or clicking the element hides it. True.
    bool AttachHoverTip(SOUI::SWindow* element, const SOUI::SStringW& text);
    void ShowFor(SOUI::SWindow* element, bool show);

    SOUI::SStringW GetShownText() const;

private:
    bool OnElementEvent(SOUI::EventArgs* e);

    std::map<SOUI::SWindow*, SOUI::SStringW> m_texts;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

}  // namespace SOUI
