#pragma once
#include <functional>
#include <string>

#include "modes/IMemoSrcBase.h"

class IRecSrcDShow;

// A camera: the device, its resolution and whether it was switched on.
class CMemoDshow : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoDshow; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    // The camera-device manager's registration (source, active); set by the
    // manager at start. Without it cameras are only configured.
    using Registrar = std::function<void(IRecSrcDShow*, bool)>;
    static void SetRegistrar(Registrar registrar);

    bool m_active = false;
    std::string m_id;
    std::string m_dimension;
};
