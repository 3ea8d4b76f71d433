#include "uikit/ListControls.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SListBox.h"
#include "uikit/SComboBoxEx.h"
#include "uikit/SCtrlMagnifier.h"
#include "uikit/SCtrlObssource.h"
#include "uikit/SCtrlWndThumbnail.h"
#include "uikit/SCtrlWndicon.h"
#include "uikit/SRealWndEx.h"
#include "uikit/SCtrlSelectRectagle.h"
#include "uikit/SHeaderCtrlEx.h"
#include "uikit/SListBoxEx.h"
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
    app.RegisterWindowClass<SOUI::SListBox>();
    app.RegisterWindowClass<SOUI::SListBoxEx>();
    app.RegisterWindowClass<SOUI::SComboBoxEx>();
    app.RegisterWindowClass<SOUI::SCtrlObssource>();
    app.RegisterWindowClass<SOUI::SCtrlWndicon>();
    app.RegisterWindowClass<SOUI::SCtrlWndThumbnail>();
    app.RegisterWindowClass<SOUI::SRealWndEx>();
}

}  // namespace ombrilo::uikit
