#include "modes/MemoDshow.h"

#include "engine/IRecSrcDevices.h"
#include "engine/IRecTask.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

namespace {
CMemoDshow::Registrar& TheRegistrar() {
    static CMemoDshow::Registrar registrar;
    return registrar;
}
void Register(IRecSrcDShow* source, bool active) {
    if (TheRegistrar()) TheRegistrar()(source, active);
}
}  // namespace

void CMemoDshow::SetRegistrar(Registrar registrar) { TheRegistrar() = std::move(registrar); }

int CMemoDshow::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "dshow");
    SetAttrText(node, "id", m_id);
    SetAttrText(node, "dimension", m_dimension);
    SetAttrBool(node, "active", m_active);
    SaveShared(node);
    return 1;
}

int CMemoDshow::Load(pugi::xml_node node) {
    m_id = AttrText(node, "id");
    m_dimension = AttrText(node, "dimension");
    m_active = AttrBool(node, "active", false);
    LoadShared(node);
    return 1;
}

bool CMemoDshow::Apply(IRecTask* scene, IRecSrc* source) {
    const bool created = source == nullptr;
    IRecSrc* src = SourceFor(scene, source, kRecSrcDShow);
    auto* cam = dynamic_cast<IRecSrcDShow*>(src);
    if (!cam) return false;
    if (created) Register(cam, true);
    if (cam->GetDeviceList().empty() && scene) {
        // No camera on this machine: the source leaves the scene. Nothing
        // else holds a source made here, so it is freed with the scene's
        // help rather than leaked.
        Register(cam, false);
        scene->RemoveSource(src->GetName(), created);
        return false;
    }
    cam->SetDeviceId(m_id);
    if (!m_dimension.empty()) cam->SetResolution(m_dimension);
    Register(cam, m_active);
    ApplyTransform(scene, src);
    return true;
}

IMemoRec* CMemoDshow::Clone() { return new CMemoDshow(*this); }

void CMemoDshow::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* cam = dynamic_cast<IRecSrcDShow*>(source);
    if (!cam) return;
    m_id = cam->GetDeviceId();
    m_dimension = cam->GetResolution();
    m_active = cam->IsActive();
    FillFromScene(scene, source);
}
