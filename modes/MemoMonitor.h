#pragma once
#include "modes/IMemoSrcBase.h"

// A monitor capture: which monitor, cursor and compatibility mode.
class CMemoMonitor : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoMonitor; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    bool m_cursor = true;
    bool m_compatable = false;
    int32_t m_index = -1;
};
