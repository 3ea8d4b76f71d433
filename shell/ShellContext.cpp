#include "shell/ShellContext.h"

#include "core/ModeList.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::shell {

IModeBuilder* ShellContext::GetCurBuilder() const { return modeList ? modeList->GetCurBuilder() : nullptr; }

IRecOutput* ShellContext::GetCurOutput() const {
    IModeBuilder* b = GetCurBuilder();
    return b ? b->GetOutput() : nullptr;
}

uint32_t RecStateOf(IRecOutput* out) {
    if (!out) return 0;
    uint32_t state = 0;
    for (uint32_t bit : {uint32_t(kRecStarting), uint32_t(kRecActive), uint32_t(kRecPaused)})
        if (out->Has(bit)) state |= bit;
    return state;
}

ShellContext& Context() {
    static ShellContext ctx;
    return ctx;
}

}  // namespace ombrilo::shell
