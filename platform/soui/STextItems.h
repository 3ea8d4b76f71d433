#pragma once
// The rows of the kit's text lists (list box, combo box): a row, and the
// selection that stays on its row when rows are inserted or deleted before it.
#include "platform/soui/SString.h"

#include <cstdint>
#include <vector>

namespace SOUI {

struct STextItem {
    SStringW text;
    int icon = -1;
    intptr_t data = 0;
};

// index -1 (or past the end) appends; returns the row's index.
inline int InsertTextItem(std::vector<STextItem>& items, int& curSel, int index, STextItem item) {
    if (index < 0 || index > int(items.size())) index = int(items.size());
    items.insert(items.begin() + index, std::move(item));
    if (curSel >= index) ++curSel;
    return index;
}

// Deleting the selected row clears the selection.
inline bool DeleteTextItem(std::vector<STextItem>& items, int& curSel, int index) {
    if (index < 0 || index >= int(items.size())) return false;
    items.erase(items.begin() + index);
    if (curSel == index)
        curSel = -1;
    else if (curSel > index)
        --curSel;
    return true;
}

// -1 clears the selection; an index past the end is refused.
inline bool SelectTextItem(const std::vector<STextItem>& items, int& curSel, int index) {
    if (index < -1 || index >= int(items.size())) return false;
    curSel = index;
    return true;
}

}  // namespace SOUI
