#include "dialogs/DialogServices.h"

#include "core/BllMain.h"
#include "core/ModeList.h"
#include "dialogs/SettingHotkeys.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::dialogs {

DialogServices& DialogServices::Get() {
    static DialogServices services;
    return services;
}

bool DialogServices::IsRecording() const {
    CModeList* modes = Modes();
    IModeBuilder* builder = modes ? modes->GetCurBuilder() : nullptr;
    IRecOutput* output = builder ? builder->GetOutput() : nullptr;
    return output && (output->Has(1) || output->Has(2));
}

void DialogServices::RegisterHotkeys(bool on, int32_t lastId) const {
    if (registerHotkeys) return registerHotkeys(on, lastId);
    if (hotkeyWindow) SettingHotkeys::Register(*CBllMain::Instance()->GetSetting(), hotkeyWindow, on, lastId);
}

void DialogServices::CheckSplitAndStop(int32_t* justTicked) const {
    if (checkSplitAndStop) return checkSplitAndStop(justTicked);
    CFileSetting* s = CBllMain::Instance()->GetSetting();
    if (s->subsection_open && s->auto_stop_enable && justTicked) *justTicked = 0;
}

}  // namespace ombrilo::dialogs
