#include "scheduler/DataTimerRec.h"

#include "common/StrConv.h"
#include "modes/IModeBuilder.h"
#include "modes/ModeBuilderFactory.h"
#include "modes/XmlValue.h"

namespace ombrilo::scheduler {

int CDataTimerRec::Save(pugi::xml_node parent) {
    pugi::xml_node rec = parent.append_child("dataRec");
    rec.append_attribute("name") = StrW2U8(m_name).c_str();
    rec.append_attribute("modeName") = StrW2U8(m_modeName).c_str();
    ombrilo::modes::SetAttrInt(rec, "modeType", m_modeType);
    pugi::xml_node date = rec.append_child("date");
    const SYSTEMTIME& st = m_date.m_start;
    ombrilo::modes::SetAttrInt(date, "year", st.wYear);
    ombrilo::modes::SetAttrInt(date, "month", st.wMonth);
    ombrilo::modes::SetAttrInt(date, "day", st.wDay);
    ombrilo::modes::SetAttrInt(date, "hour", st.wHour);
    ombrilo::modes::SetAttrInt(date, "minute", st.wMinute);
    ombrilo::modes::SetAttrInt(date, "second", st.wSecond);
    // Only the lower 32 bits of the duration are kept by the file format.
    ombrilo::modes::SetAttrInt(date, "duration", uint32_t(uint64_t(m_date.m_duration)));
    date.append_attribute("everyday") = m_date.m_repeatKind == CTimerDate::kDaily ? "true" : "false";
    if (m_builder) m_builder->Save(rec);
    return 1;
}

int CDataTimerRec::Load(pugi::xml_node node) {
    m_status = L"Pending";
    m_name = StrU82W(node.attribute("name").as_string());
    m_modeName = StrU82W(node.attribute("modeName").as_string());
    m_modeType = node.attribute("modeType").as_int(0);
    m_date.Reset();
    pugi::xml_node date = node.child("date");
    m_date.m_duration = int64_t(date.attribute("duration").as_uint(0));
    m_date.m_repeatKind = date.attribute("everyday").as_bool(false) ? CTimerDate::kDaily : CTimerDate::kOnce;
    m_date.m_start.wYear = uint16_t(date.attribute("year").as_int(0));
    m_date.m_start.wMonth = uint16_t(date.attribute("month").as_int(0));
    m_date.m_start.wDay = uint16_t(date.attribute("day").as_int(0));
    m_date.m_start.wHour = uint16_t(date.attribute("hour").as_int(0));
    m_date.m_start.wMinute = uint16_t(date.attribute("minute").as_int(0));
    m_date.m_start.wSecond = uint16_t(date.attribute("second").as_int(0));
    m_builder = CModeBuilderFactory::Instance()->Create(m_modeType);
    if (m_builder) m_builder->Load(node.child("mode"));
    return 1;
}

void CDataTimerRec::ReleaseBuilder() { CModeBuilderFactory::Instance()->Release(&m_builder); }

void CDataTimerRec::Reset() { *this = CDataTimerRec{}; }

}  // namespace ombrilo::scheduler
