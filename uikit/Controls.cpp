#include "uikit/Controls.h"

#include "platform/soui/SApp.h"
#include "uikit/SCtrlPart.h"
#include "uikit/SAnimateImgWndEx.h"
#include "uikit/ListControls.h"
#include "uikit/SCalendarExOVS.h"
#include "uikit/SCtrlEditEx.h"
#include "uikit/SCtrlHotkeyEx.h"
#include "uikit/SCtrlIConEx.h"
#include "uikit/SCtrlSwitch.h"
#include "uikit/SDateTimePickerOVS.h"
#include "uikit/SShellNotifyIcon.h"
#include "uikit/SStarsRating.h"
#include "uikit/SImageWndEx.h"
#include "uikit/SSliderBarEx.h"
#include "uikit/STimerWnd.h"

namespace ombrilo::uikit {

void RegisterControls(SOUI::SApplication& app) {
    app.RegisterWindowClass<SOUI::SCaptionEx>();
    app.RegisterWindowClass<SOUI::SCtrlPart>();
    app.RegisterWindowClass<SOUI::STimerWnd>();
    app.RegisterWindowClass<SOUI::SCtrlSwitch>();
    app.RegisterWindowClass<SOUI::SStarsRating>();
    app.RegisterWindowClass<SOUI::SCalendarExOVS>();
    app.RegisterWindowClass<SOUI::SDateTimePickerOVS>();
    app.RegisterWindowClass<SOUI::SImageWndEx>();
    app.RegisterWindowClass<SOUI::SCtrlEditEx>();
    app.RegisterWindowClass<SOUI::SCtrlHotkeyEx>();
    app.RegisterWindowClass<SOUI::SCtrlIConEx>();
    app.RegisterWindowClass<SOUI::SSliderBarEx>();
    app.RegisterWindowClass<SAnimateImgWndEx>();
    app.RegisterWindowClass<SOUI::SShellNotifyIcon>();
    RegisterListControls(app);
}

}  // namespace ombrilo::uikit
