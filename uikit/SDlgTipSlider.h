#pragma once
// The value tip of a slider: a small topmost window that shows a text
// centred above a screen rectangle without taking the focus.
#include "platform/soui/SHostWnd.h"

namespace SOUI {

class SDlgTipSlider : public SHostWnd {
public:
    SDlgTipSlider();
    // Created hidden, with no parent.
    bool CreateHidden();
    // show false hides it and returns false; else puts the text in, fits it
    // and shows it centred on rc with its bottom at rc's top.
    bool ShowTip(const CRect& rcScreen, const SStringW& text, bool show);
    SStringW GetTipText() const;
};

}  // namespace SOUI
