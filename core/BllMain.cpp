#include "core/BllMain.h"

#include "common/DataFolder.h"

CBllMain::CBllMain() { m_setting.Load(GetSettingIniPath()); }

CBllMain* CBllMain::Instance() {
    static CBllMain* instance = new CBllMain();
    return instance;
}
