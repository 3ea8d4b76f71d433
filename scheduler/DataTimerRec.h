#pragma once
// One scheduled recording as the user defined it: name, mode, the mode's own
// builder with its scene description, and the time window.
#include <string>

#include "modes/IXmlObject.h"
#include "scheduler/TimerDate.h"

class IModeBuilder;

namespace ombrilo::scheduler {

class CDataTimerRec : public IXmlObject {
public:
    CDataTimerRec() = default;
    CDataTimerRec(const CDataTimerRec&) = default;
    CDataTimerRec& operator=(const CDataTimerRec&) = default;
    virtual ~CDataTimerRec() = default;

    // Appends a "dataRec" element; 1.
    int Save(pugi::xml_node parent) override;
    // Fills the record from a "dataRec" element and makes its builder; 1.
    int Load(pugi::xml_node node) override;
    // Frees the builder (shared by the copies) and clears this pointer.
    void ReleaseBuilder();
    void Reset();

    std::wstring m_status = L"Pending";
    std::wstring m_name;
    std::wstring m_modeName;
    int32_t m_modeType = 0;
    CTimerDate m_date;
    IModeBuilder* m_builder = nullptr;
};

}  // namespace ombrilo::scheduler
