#include "shell/ShellContext.h"

#include "core/ModeList.h"
#include "modes/IModeBuilder.h"

namespace ombrilo::shell {

IModeBuilder* ShellContext::GetCurBuilder() const { return modeList ? modeList->GetCurBuilder() : nullptr; }

IRecOutput* ShellContext::GetCurOutput() const {
    IModeBuilder* b = GetCurBuilder();
    return b ? b->GetOutput() : nullptr;
}

ShellContext& Context() {
    static ShellContext ctx;
    return ctx;
}

}  // namespace ombrilo::shell
