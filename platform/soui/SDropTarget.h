#pragma once
// Drop targets of kit elements: what is dragged over an element and dropped
// on it, as Qt's drag and drop hands it over. A host registers a target for
// one of its elements (SHostWnd::RegisterDragDrop).
#include "platform/soui/SouiTypes.h"

class QMimeData;

namespace SOUI {

enum : DWORD { DROPEFFECT_NONE = 0, DROPEFFECT_COPY = 1, DROPEFFECT_MOVE = 2, DROPEFFECT_LINK = 4 };

// Points are screen coordinates; keyState holds MK_* flags. The returned
// effect says what a drop would do (DROPEFFECT_NONE refuses it).
class IDropTarget {
public:
    virtual ~IDropTarget() = default;
    virtual DWORD DragEnter(const QMimeData* data, DWORD keyState, POINT pt) = 0;
    virtual DWORD DragOver(DWORD keyState, POINT pt) = 0;
    virtual void DragLeave() = 0;
    virtual DWORD Drop(const QMimeData* data, DWORD keyState, POINT pt) = 0;
};

}  // namespace SOUI
