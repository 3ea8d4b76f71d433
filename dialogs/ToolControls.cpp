#include "dialogs/ToolControls.h"

#include "core/MgrWtmrk.h"
#include "dialogs/DialogServices.h"
#include "dialogs/SDlgOptionKeyboard.h"
#include "dialogs/SDlgTipKeyboardMouse.h"
#include "uikit/ModalWndStack.h"
#include "dialogs/AdapterListWtmrk.h"
#include "dialogs/SDlgOptionWtmrk.h"
#include "dialogs/SPaintBoard.h"
#include "platform/soui/SApp.h"

namespace ombrilo::dialogs {

void RegisterToolControls(SOUI::SApplication& app) { app.RegisterWindowClass<SOUI::SPaintBoard>(); }

void InstallToolServices() {
    CMgrWtmrk::SetListFactory([] { return std::shared_ptr<IWtmrkList>(CAdapterListWtmrk::Create()); });
    CMgrWtmrk::SetListDialog([](std::shared_ptr<IWtmrkList> list, SOUI::HWND owner) {
        auto adapter = std::dynamic_pointer_cast<CAdapterListWtmrk>(list);
        if (!adapter) return 100;
        SDlgOptionWtmrk dlg(adapter);
        return dlg.DoModal(owner);
    });
    DialogServices& services = DialogServices::Get();
    services.getKeyboardEnable = [] { return SDlgTipKeyboardMouse::Instance()->GetSetting().enable; };
    services.setKeyboardEnable = [](bool on) { SDlgTipKeyboardMouse::Instance()->SetEnable(on); };
}

int RunKeyboardOptions(SOUI::HWND owner) {
    SDlgOptionKeyboard dlg;
    return dlg.DoModal(owner ? owner : CModalWndStack::Instance()->GetTopOwner());
}

}  // namespace ombrilo::dialogs
