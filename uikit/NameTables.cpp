#include "uikit/NameTables.h"

#include <algorithm>
#include <cwchar>

namespace ombrilo::ui {

const CtrlNameEntry* FindCtrlName(const wchar_t* name) {
    if (!name) return nullptr;
    const CtrlNameEntry* end = kCtrlNameTable + kCtrlNameCount;
    const CtrlNameEntry* it = std::lower_bound(
        kCtrlNameTable, end, name, [](const CtrlNameEntry& e, const wchar_t* n) { return std::wcscmp(e.name, n) < 0; });
    return (it != end && std::wcscmp(it->name, name) == 0) ? it : nullptr;
}

int FindCtrlId(const wchar_t* name) {
    const CtrlNameEntry* e = FindCtrlName(name);
    return e ? e->id : -1;
}

}  // namespace ombrilo::ui
