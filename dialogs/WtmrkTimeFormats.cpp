#include "dialogs/WtmrkTimeFormats.h"

namespace ombrilo::dialogs {
const std::vector<WtmrkTimeFormat>& TimeFormats() {
    static const std::vector<WtmrkTimeFormat> formats = {
        {L"yyyy-mm-dd hh:mm", L"%04d-%02d-%02d %02d:%02d"},
        {L"yyyy-mm-dd hh:mm:ss", L"%04d-%02d-%02d %02d:%02d:%02d"},
        {L"yyyy/mm/dd hh/mm", L"%04d/%02d/%02d %02d/%02d"},
        {L"yyyy/mm/dd hh/mm/ss", L"%04d/%02d/%02d %02d/%02d/%02d"},
    };
    return formats;
}
}  // namespace ombrilo::dialogs

const std::map<std::wstring, std::wstring>& TimeFormatTable() {
    static const std::map<std::wstring, std::wstring> table = [] {
        std::map<std::wstring, std::wstring> m;
        for (const auto& f : ombrilo::dialogs::TimeFormats()) m[f.name] = f.format;
        return m;
    }();
    return table;
}

const std::map<std::wstring, std::wstring>& TimeNameTable() {
    static const std::map<std::wstring, std::wstring> table = [] {
        std::map<std::wstring, std::wstring> m;
        for (const auto& f : ombrilo::dialogs::TimeFormats()) m[f.format] = f.name;
        return m;
    }();
    return table;
}
