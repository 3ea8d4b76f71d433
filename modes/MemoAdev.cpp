#include "modes/MemoAdev.h"

#include "engine/IRecSrcDevices.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

int CMemoAdev::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "adev");
    SetAttrBool(node, "isIn", m_isIn);
    SetAttrBool(node, "muted", m_muted);
    SetAttrFloat(node, "volume", m_volume);
    SetAttrText(node, "id", m_id);
    SaveShared(node);
    return 1;
}

int CMemoAdev::Load(pugi::xml_node node) {
    m_isIn = AttrBool(node, "isIn", false);
    m_muted = AttrBool(node, "muted", false);
    // An element without a volume (older or edited file) must not mute the
    // device: it leaves the volume alone.
    m_volume = AttrFloat(node, "volume", -1.0f);
    m_id = AttrText(node, "id");
    LoadShared(node);
    return 1;
}

bool CMemoAdev::Apply(IRecTask* scene, IRecSrc* source) {
    IRecSrc* src = SourceFor(scene, source, m_isIn ? kRecSrcADevIn : kRecSrcADevOut);
    auto* dev = dynamic_cast<IRecSrcADev*>(src);
    if (!dev) return false;
    if (!m_id.empty()) dev->SetDeviceId(m_id);
    if (m_volume >= 0.0f) dev->SetVolume(m_volume);
    dev->SetMuted(m_muted);
    return true;
}

IMemoRec* CMemoAdev::Clone() { return new CMemoAdev(*this); }

void CMemoAdev::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* dev = dynamic_cast<IRecSrcADev*>(source);
    if (!dev) return;
    m_muted = dev->IsMuted();
    m_volume = dev->GetVolume();
    m_id = dev->GetDeviceId();
    m_isIn = source->GetType() == kRecSrcADevIn;
    FillFromScene(scene, source);
}
