#include "core/TextTr.h"

#include "platform/soui/SApp.h"

namespace ombrilo::core {

SOUI::SStringW TrText(const wchar_t* source) {
    SOUI::SApplication* app = SOUI::SApplication::getSingletonPtr();
    return app ? app->tr(source, L"text") : SOUI::SStringW(source);
}

}  // namespace ombrilo::core
