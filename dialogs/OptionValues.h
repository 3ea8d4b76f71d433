#pragma once
// The value rules of the settings pages that need no window: sample-rate
// labels, keeping a choice when a format's list changes, the output folder
// taken from a picked folder and the click-colour text.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace ombrilo::dialogs {

class OptionValues {
public:
    // The 17 rates with their labels; a rate not listed has an empty label.
    static const std::map<int, std::wstring>& SampleRateLabels();
    static std::wstring SampleRateLabel(int rate);

    // The first value of the list that is not below old, else the last one;
    // old itself for an empty list.
    template <class T>
    static T AtOrAbove(const std::vector<T>& values, T old) {
        for (const T& v : values)
            if (!(v < old)) return v;
        return values.empty() ? old : values.back();
    }

    // A picked folder + the product folder, without doubled separators.
    static std::wstring OutputFolderFor(const std::wstring& picked);

    // "rgba(r,g,b,a)" of a stored colour (red in the low byte).
    static std::wstring RgbaText(uint32_t colour);
    // The picker's red, green and blue with the stored alpha byte.
    static uint32_t KeepAlpha(uint32_t picked, uint32_t stored) {
        return (picked & 0x00FFFFFFu) | (stored & 0xFF000000u);
    }
};

}  // namespace ombrilo::dialogs
