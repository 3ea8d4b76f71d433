#pragma once
// The four time formats a time watermark can show: display name (what the
// editor's combo box lists and the watermark list shows) and the printf
// format the text source and the stored record keep.
#include <map>
#include <string>
#include <vector>

namespace ombrilo::dialogs {

struct WtmrkTimeFormat {
    const wchar_t* name;
    const wchar_t* format;
};
// In the order the editor lists them.
const std::vector<WtmrkTimeFormat>& TimeFormats();

}  // namespace ombrilo::dialogs

// Display name -> printf format.
const std::map<std::wstring, std::wstring>& TimeFormatTable();
// printf format -> display name.
const std::map<std::wstring, std::wstring>& TimeNameTable();
