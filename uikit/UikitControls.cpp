#include "uikit/UikitControls.h"

#include "uikit/CtrlPart.h"

namespace ombrilo::uikit {
void RegisterUikitControls(SOUI::SApplication& app) {
    app.RegisterWindowClass<SOUI::SCaptionEx>();
    app.RegisterWindowClass<SOUI::SCtrlPart>();
}
}  // namespace ombrilo::uikit
