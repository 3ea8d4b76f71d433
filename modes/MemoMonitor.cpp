#include "modes/MemoMonitor.h"

#include "engine/IRecSrc.h"
#include "modes/DisplayEnum.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

int CMemoMonitor::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "monitor");
    SetAttrInt(node, "index", m_index);
    SetAttrBool(node, "cursor", m_cursor);
    SetAttrBool(node, "compatable", m_compatable);
    SaveShared(node);
    return 1;
}

int CMemoMonitor::Load(pugi::xml_node node) {
    m_index = AttrInt(node, "index", 0);
    m_cursor = AttrBool(node, "cursor", false);
    m_compatable = AttrBool(node, "compatable", false);
    LoadShared(node);
    return 1;
}

bool CMemoMonitor::Apply(IRecTask* scene, IRecSrc* source) {
    IRecSrc* src = SourceFor(scene, source, kRecSrcMonitor);
    auto* mon = dynamic_cast<IRecSrcMonitor*>(src);
    if (!mon) return false;
    // A monitor that is gone since the memo was taken falls back to the first.
    std::map<int, CRecRect> monitors;
    GetMonitorRects(monitors);
    if (!monitors.count(m_index)) m_index = 0;
    mon->SetCompatible(m_compatable);
    mon->SetCaptureCursor(m_cursor);
    mon->SetMonitor(m_index);
    ApplyTransform(scene, src);
    return true;
}

IMemoRec* CMemoMonitor::Clone() { return new CMemoMonitor(*this); }

void CMemoMonitor::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* mon = dynamic_cast<IRecSrcMonitor*>(source);
    if (!mon) return;
    m_index = mon->GetMonitor();
    FillFromScene(scene, source);
}
