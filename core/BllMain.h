#pragma once
// The business object: owner of the settings store and the watermark holder
// (and, later, of the recording controller and the lists). One per process.
#include "common/StateUtil.h"
#include "core/FileSetting.h"
#include "core/MgrWtmrk.h"
#include "core/Singleton.h"

class CBllMain : public CStateUtil, public CSingleton<CBllMain> {
public:
    ~CBllMain() override;
    CFileSetting* GetSetting() { return &m_setting; }
    CMgrWtmrk* GetWtmrkMgr() { return &m_wtmrk; }

private:
    friend class CSingleton<CBllMain>;
    CBllMain();

    CMgrWtmrk m_wtmrk;
    CFileSetting m_setting;
};
