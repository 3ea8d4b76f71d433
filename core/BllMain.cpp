#include "core/BllMain.h"

CBllMain::CBllMain() = default;

// The settings are not saved here: the main window saves them on exit.
CBllMain::~CBllMain() = default;
