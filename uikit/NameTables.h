#pragma once
// The generated resource-identifier and control-name tables, and lookups
// over the control-name table (exact, case-sensitive names).
#include "uikit/gen/UiNameTables.h"

namespace ombrilo::ui {

// The entry of a control name, or null; binary search over the sorted table.
const CtrlNameEntry* FindCtrlName(const wchar_t* name);
// Its id, or -1.
int FindCtrlId(const wchar_t* name);

}  // namespace ombrilo::ui
