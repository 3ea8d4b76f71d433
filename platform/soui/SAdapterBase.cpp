#include "platform/soui/SAdapterBase.h"

#include "platform/soui/SWindow.h"

namespace SOUI {

SIZE AdapterItemDesiredSize(SWindow* pItem, int wid, int hei) {
    return pItem ? SIZE(pItem->GetDesiredSize(wid, hei)) : SIZE();
}

}  // namespace SOUI
