#include "shell/SrvProduct.h"

#include "common/DataFolder.h"

std::wstring CSrvProduct::GetProductIniPath() { return GetDataFolder() + L"config.ini"; }
