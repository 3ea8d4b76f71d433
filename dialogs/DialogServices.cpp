#include "dialogs/DialogServices.h"

#include "core/BllMain.h"
#include "core/ModeList.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::dialogs {

DialogServices& DialogServices::Get() {
    static DialogServices services;
    return services;
}

bool DialogServices::IsRecording() {
    CModeList* modes = CBllMain::Instance()->GetModeList();
    IModeBuilder* builder = modes ? modes->GetCurBuilder() : nullptr;
    IRecOutput* output = builder ? builder->GetOutput() : nullptr;
    return output && (output->Has(1) || output->Has(2));
}

}  // namespace ombrilo::dialogs
