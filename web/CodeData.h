#pragma once
// One usage event: window, button, type and the "ext_data" object, written
// compact with every member a string, members in key order.
#include <string>

#include "common/JsonCpp.h"

class CCodeData : public CjJsonCpp {
public:
    void SetWindow(const std::wstring& window) { Set(L"window", window); }
    void SetButton(const std::wstring& button) { Set(L"button", button); }
    void SetType(const std::wstring& type) { Set(L"type", type); }
    void SetExt(const std::wstring& key, const std::wstring& value) { m_ext.Set(key, value); }

    std::string Write() const override;

private:
    CjJsonCpp m_ext;
};
