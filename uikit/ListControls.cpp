#include "uikit/ListControls.h"

#include "platform/soui/SApp.h"
#include "uikit/SCtrlMagnifier.h"
#include "uikit/SCtrlSelectRectagle.h"
#include "uikit/SHeaderCtrlEx.h"
#include "uikit/SMCListViewEx.h"
#include "uikit/SMCListViewEx2.h"
#include "uikit/STabCtrlEx.h"
#include "uikit/STileViewEx.h"

namespace ombrilo::uikit {

void RegisterListControls(SOUI::SApplication& app) {
    app.RegisterWindowClass<SOUI::SHeaderCtrlEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx>();
    app.RegisterWindowClass<SOUI::SMCListViewEx2>();
    app.RegisterWindowClass<SOUI::SCtrlSelectRectagle>();
    app.RegisterWindowClass<SOUI::SCtrlMagnifier>();
    app.RegisterWindowClass<SOUI::STabCtrlEx>();
    app.RegisterWindowClass<SOUI::STabPageEx>();
    app.RegisterWindowClass<SOUI::STileViewEx>();
}

}  // namespace ombrilo::uikit
