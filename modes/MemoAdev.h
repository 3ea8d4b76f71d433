#pragma once
#include <string>

#include "modes/IMemoSrcBase.h"

// A microphone or system-sound device.
class CMemoAdev : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoAdev; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    bool m_isIn = false;
    bool m_muted = false;
    // Negative: leave the device's volume alone.
    float m_volume = -1.0f;
    std::string m_id;
};
