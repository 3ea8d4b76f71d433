#include "modes/IMemoSrcBase.h"

#include "engine/IRecSrc.h"
#include "engine/IRecTask.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

void IMemoSrcBase::FillFromScene(IRecTask* scene, IRecSrc* source) {
    if (!scene || !source) return;
    std::string name = source->GetName();
    m_geometry = scene->GetItemInfo(name);
    m_rect = scene->GetBoundingRect(name);
}

bool IMemoSrcBase::ApplyTransform(IRecTask* scene, IRecSrc* source) {
    if (!scene || !source) return false;
    scene->SetItemInfo(source->GetName(), m_geometry);
    return true;
}

pugi::xml_node IMemoSrcBase::AppendElement(pugi::xml_node parent, const char* name) {
    return parent.append_child(name);
}

void IMemoSrcBase::SaveShared(pugi::xml_node node) {
    const CRecItemInfo& g = m_geometry;
    SetAttrText(node, "pos", FormatPair2(g.posX, g.posY));
    SetAttrText(node, "crop", FormatQuad(g.crop.left, g.crop.top, g.crop.right, g.crop.bottom));
    SetAttrFloat(node, "rotate", g.rotation);
    SetAttrText(node, "scale", FormatPair2(g.scaleX, g.scaleY));
    SetAttrText(node, "rect", FormatQuad(m_rect.left, m_rect.top, m_rect.right, m_rect.bottom));
    SetAttrInt(node, "type", GetType());
}

namespace {

// A pair of floats, taken only when the text holds exactly two parts.
void ReadPair(const pugi::xml_node& node, const char* name, float& a, float& b) {
    std::vector<std::string> parts = SplitComma(AttrText(node, name));
    if (parts.size() != 2) return;
    a = static_cast<float>(ParseDouble(parts[0].c_str()));
    b = static_cast<float>(ParseDouble(parts[1].c_str()));
}

void ReadQuad(const pugi::xml_node& node, const char* name, CRecRect& r) {
    std::vector<std::string> parts = SplitComma(AttrText(node, name));
    if (parts.size() != 4) return;
    r.left = ParseInt10(parts[0].c_str());
    r.top = ParseInt10(parts[1].c_str());
    r.right = ParseInt10(parts[2].c_str());
    r.bottom = ParseInt10(parts[3].c_str());
}

}  // namespace

void IMemoSrcBase::LoadShared(pugi::xml_node node) {
    ReadPair(node, "pos", m_geometry.posX, m_geometry.posY);
    ReadQuad(node, "crop", m_geometry.crop);
    m_geometry.rotation = AttrFloat(node, "rotate", 0.0f);
    ReadPair(node, "scale", m_geometry.scaleX, m_geometry.scaleY);
    ReadQuad(node, "rect", m_rect);
}

IRecSrc* IMemoSrcBase::SourceFor(IRecTask* scene, IRecSrc* source, int engineType) {
    if (source) return source;
    if (!scene) return nullptr;
    return scene->CreateSource(engineType);
}

void IMemoSrcBase::CopyBaseTo(IMemoSrcBase& other) const {
    other.m_rect = m_rect;
    other.m_geometry = m_geometry;
}
