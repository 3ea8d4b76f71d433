#pragma once
#include <string>

#include "modes/IMemoSrcBase.h"

// A text, or the current time in a format, with its colours and font.
class CMemoText : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoText; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    bool m_timeEnable = false;
    bool m_wordWrap = false;
    std::wstring m_text;
    std::wstring m_timeFormat;
    std::wstring m_font;
    int32_t m_color1 = 0;
    int32_t m_color2 = 0;
};
