#pragma once
// Catalogue texts through the kit's translator (context "text"); the source
// itself when no application (and so no translation) is installed.
#include "platform/soui/SString.h"

namespace ombrilo::core {
SOUI::SStringW TrText(const wchar_t* source);
}
