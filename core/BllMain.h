#pragma once
// The business object: owner of the settings store (and, later, of the
// recording controller and the lists). One per process.
#include "common/StateUtil.h"
#include "core/FileSetting.h"

class CBllMain : public CStateUtil {
public:
    static CBllMain* Instance();
    CFileSetting* GetSetting() { return &m_setting; }

private:
    CBllMain();
    CFileSetting m_setting;
};
