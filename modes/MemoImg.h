#pragma once
#include <string>

#include "modes/IMemoSrcBase.h"

// A picture by its file path.
class CMemoImg : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoImg; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    std::string m_path;
};
