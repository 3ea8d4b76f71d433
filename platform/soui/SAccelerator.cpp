#include <QKeySequence>

#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"

namespace SOUI {

SAccelerator SAccelerator::Parse(const SStringW& text) {
    SAccelerator a;
    for (auto& part0 : SplitList(text, L'+')) {
        SStringW part = part0;
        part.MakeLower();
        if (part.empty()) continue;
        if (part == L"ctrl")
            a.modifiers |= Qt::ControlModifier;
        else if (part == L"alt")
            a.modifiers |= Qt::AltModifier;
        else if (part == L"shift")
            a.modifiers |= Qt::ShiftModifier;
        else if (part == L"esc" || part == L"escape")
            a.key = Qt::Key_Escape;
        else if (part == L"enter" || part == L"return")
            a.key = Qt::Key_Return;
        else if (part == L"space")
            a.key = Qt::Key_Space;
        else if (part == L"tab")
            a.key = Qt::Key_Tab;
        else if (part == L"del" || part == L"delete")
            a.key = Qt::Key_Delete;
        else {
            QKeySequence seq(ToQString(part).toUpper());
            a.key = seq.isEmpty() ? 0 : int(seq[0].key());
        }
    }
    if (!a.key) a = SAccelerator();
    return a;
}

}  // namespace SOUI
