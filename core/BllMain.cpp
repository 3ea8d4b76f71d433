#include "core/BllMain.h"

CBllMain::CBllMain() = default;

CBllMain* CBllMain::Instance() {
    static CBllMain* instance = new CBllMain();
    return instance;
}
