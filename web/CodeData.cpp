#include "web/CodeData.h"

std::string CCodeData::Write() const {
    CjJsonCpp whole(*this);
    whole.SetObject(L"ext_data", m_ext);
    return whole.CjJsonCpp::Write();
}
