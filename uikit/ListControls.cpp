#include "uikit/ListControls.h"

#include "platform/soui/SApp.h"
#include "uikit/CtrlSelectRectagle.h"
#include "uikit/HeaderCtrlEx.h"
#include "uikit/MCListViewEx.h"
#include "uikit/MCListViewEx2.h"

namespace ombrilo::uikit {

void RegisterListControls(SOUI::SApplication& app) {
    app.RegisterWindowClass<SOUI::SHeaderCtrlEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx2>();
    app.RegisterWindowClass<SOUI::SCtrlSelectRectagle>();
}

}  // namespace ombrilo::uikit
