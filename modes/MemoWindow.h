#pragma once
#include <string>

#include "modes/IMemoSrcBase.h"

// A window capture: the window's handle and what finds it again (title,
// class, program).
class CMemoWindow : public IMemoSrcBase {
public:
    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    bool Apply(IRecTask* scene, IRecSrc* source) override;
    int GetType() override { return kMemoWindow; }
    IMemoRec* Clone() override;
    void FillFrom(IRecTask* scene, IRecSrc* source);

    bool m_cursor = true;
    bool m_compatable = false;
    uint32_t m_wndHost = 0;
    std::wstring m_wndExe;
    std::wstring m_wndTitle;
    std::wstring m_wndClass;
};
