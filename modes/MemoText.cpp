#include "modes/MemoText.h"

#include "common/StrConv.h"
#include "engine/IRecSrc.h"
#include "modes/XmlValue.h"

using namespace ombrilo::modes;

int CMemoText::Save(pugi::xml_node parent) {
    pugi::xml_node node = AppendElement(parent, "text");
    SetAttrInt(node, "color1", m_color1);
    SetAttrInt(node, "color2", m_color2);
    SetAttrBool(node, "wordWrap", m_wordWrap);
    SetAttrBool(node, "timeEnable", m_timeEnable);
    SetAttrText(node, "font", SStrToUtf8(m_font));
    SetAttrText(node, "text", SStrToUtf8(m_text));
    SetAttrText(node, "timeFormat", SStrToUtf8(m_timeFormat));
    SaveShared(node);
    return 1;
}

int CMemoText::Load(pugi::xml_node node) {
    m_color1 = AttrInt(node, "color1", 0);
    m_color2 = AttrInt(node, "color2", 0);
    m_wordWrap = AttrBool(node, "wordWrap", false);
    m_timeEnable = AttrBool(node, "timeEnable", false);
    m_font = SStrFromUtf8(AttrText(node, "font"));
    m_text = SStrFromUtf8(AttrText(node, "text"));
    m_timeFormat = SStrFromUtf8(AttrText(node, "timeFormat"));
    LoadShared(node);
    return 1;
}

bool CMemoText::Apply(IRecTask* scene, IRecSrc* source) {
    IRecSrc* src = SourceFor(scene, source, kRecSrcText);
    auto* text = dynamic_cast<IRecText*>(src);
    if (!text) return false;
    text->SetColor(m_color1);
    text->SetBkColor(m_color2);
    text->SetWrap(m_wordWrap);
    text->SetTimeFormat(SStrToUtf8(m_timeFormat).c_str(), m_timeEnable);
    text->SetFont(SStrToUtf8(m_font).c_str());
    if (!m_timeEnable) text->SetText(SStrToUtf8(m_text).c_str());
    ApplyTransform(scene, src);
    return true;
}

IMemoRec* CMemoText::Clone() { return new CMemoText(*this); }

void CMemoText::FillFrom(IRecTask* scene, IRecSrc* source) {
    auto* text = dynamic_cast<IRecText*>(source);
    if (!text) return;
    m_timeEnable = text->GetTimeFormatEnable();
    m_wordWrap = text->GetWrap();
    m_color1 = text->GetColor();
    m_color2 = text->GetBkColor();
    m_text = SStrFromUtf8(text->GetText());
    m_font = SStrFromUtf8(text->GetFont());
    m_timeFormat = SStrFromUtf8(text->GetTimeFormatText());
    FillFromScene(scene, source);
}
