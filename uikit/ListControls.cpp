#include "uikit/ListControls.h"

#include "platform/soui/SApp.h"
#include "uikit/SCtrlSelectRectagle.h"
#include "uikit/SHeaderCtrlEx.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/SMCListViewEx2.h"

namespace ombrilo::uikit {

void RegisterListControls(SOUI::SApplication& app) {
    app.RegisterWindowClass<SOUI::SHeaderCtrlEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx2>();
    app.RegisterWindowClass<SOUI::SCtrlSelectRectagle>();
}

}  // namespace ombrilo::uikit
