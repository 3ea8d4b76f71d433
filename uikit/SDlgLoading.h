#pragma once
// The loading overlay: a half-transparent layer with a spinning animation
// and "Loading..." that the main window lays over itself while it is busy.
#include "uikit/SDlgBase.h"

namespace SOUI {

class SDlgLoading : public SDlgBase {
public:
    SDlgLoading();
    ~SDlgLoading() override;
    // The overlay always shows its layout's text.
    void SetText(const SStringW& /*text*/) {}
};

}  // namespace SOUI
