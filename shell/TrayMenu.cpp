#include "shell/TrayMenu.h"

#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::shell {

TrayMenuState TrayMenuStateOf(IModeBuilder* builder, bool ballVisible) {
    TrayMenuState st;
    IRecOutput* out = builder ? builder->GetOutput() : nullptr;
    st.active = out && out->Has(kRecActive);
    st.paused = out && out->Has(kRecPaused);
    st.ballAllowed = st.active && builder->CanShowFlow();
    st.ballVisible = ballVisible;
    return st;
}

void FillTrayMenu(SOUI::SMenu& menu, const TrayMenuState& st) {
    using SOUI::MF_BYPOSITION;
    const SOUI::UINT end = SOUI::UINT(-1);
    if (st.active) {
        menu.InsertMenu(end, MF_BYPOSITION, kTrayPauseContinue, st.paused ? L"继续" : L"暂停", st.paused ? 0 : 1);
        menu.InsertMenu(end, MF_BYPOSITION, kTrayStop, L"终止", 2);
    }
    if (st.ballAllowed)
        menu.InsertMenu(end, MF_BYPOSITION, kTrayFloatingBall, st.ballVisible ? L"隐藏悬浮窗" : L"显示悬浮窗", 3);
    menu.InsertMenu(end, MF_BYPOSITION, kTrayOpenMain, L"打开主界面", 4);
    menu.InsertMenu(end, MF_BYPOSITION, kTraySettings, L"设置", 5);
    menu.InsertMenu(end, MF_BYPOSITION, kTrayExit, L"退出程序", 6);
}

}  // namespace ombrilo::shell
