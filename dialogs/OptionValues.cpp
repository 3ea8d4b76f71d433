#include "dialogs/OptionValues.h"

#include <cwchar>

#include "core/ProductInfo.h"

namespace ombrilo::dialogs {

const std::map<int, std::wstring>& OptionValues::SampleRateLabels() {
    static const std::map<int, std::wstring> labels = {
        {7350, L"7350"},     {8000, L"8000"},     {11025, L"11025 (Call quality)"},
        {12000, L"12000"},   {16000, L"16000"},   {22050, L"22050 (Bcst quality)"},
        {24000, L"24000"},   {32000, L"32000"},   {44100, L"44100 (CD quality)"},
        {48000, L"48000"},   {64000, L"64000"},   {88200, L"88200"},
        {96000, L"96000"},   {176400, L"176400"}, {192000, L"192000"},
        {352800, L"352800"}, {384000, L"384000"}};
    return labels;
}

std::wstring OptionValues::SampleRateLabel(int rate) {
    auto it = SampleRateLabels().find(rate);
    return it == SampleRateLabels().end() ? std::wstring() : it->second;
}

std::wstring OptionValues::OutputFolderFor(const std::wstring& picked) {
    std::wstring path = picked + L"/" + kProductTitle;
    std::wstring out;
    for (wchar_t c : path)
        if (!(c == L'/' && !out.empty() && out.back() == L'/')) out += c;
    return out;
}

std::wstring OptionValues::RgbaText(uint32_t colour) {
    wchar_t buf[48];
    std::swprintf(buf, 48, L"rgba(%d,%d,%d,%d)", int(colour & 0xFF), int((colour >> 8) & 0xFF),
                  int((colour >> 16) & 0xFF), int(colour >> 24));
    return buf;
}

}  // namespace ombrilo::dialogs
