// Starting with the session: the XDG autostart entry named after the product
// title, running the program's own file (its path quoted in Exec).
#include "common/AppParams.h"
#include "common/SysHibernateDisable.h"
#include "core/ProductInfo.h"

bool CAppParams::IsAutoStart() { return IsAutoRun(kProductTitle); }

void CAppParams::SetAutoStart(bool enable) {
    if (IsAutoStart() == enable) return;
    SetAutoRun(enable, kProductTitle, GetModulePath());
}
