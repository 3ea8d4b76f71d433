#include "modes/MemoImg.h"

#include <filesystem>
#include <system_error>

#include "engine/IRecSrc.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

int CMemoImg::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "img");
    SetAttrText(node, "path", m_path);
    SaveShared(node);
    return 1;
}

int CMemoImg::Load(pugi::xml_node node) {
    m_path = AttrText(node, "path");
    LoadShared(node);
    return 1;
}

bool CMemoImg::Apply(IRecTask* scene, IRecSrc* source) {
    IRecSrc* src = SourceFor(scene, source, kRecSrcImg);
    auto* img = dynamic_cast<IRecSrcImg*>(src);
    if (!img) return false;
    // A picture that is gone (a drive not mounted yet) keeps its path and
    // place, so the next save does not forget them; the source draws nothing.
    if (!m_path.empty()) img->SetFile(m_path);
    ApplyTransform(scene, src);
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(m_path), ec);
}

IMemoRec* CMemoImg::Clone() { return new CMemoImg(*this); }

void CMemoImg::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* img = dynamic_cast<IRecSrcImg*>(source);
    if (!img) return;
    m_path = img->GetFile();
    FillFromScene(scene, source);
}
