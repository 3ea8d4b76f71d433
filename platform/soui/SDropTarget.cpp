#include "platform/soui/SDropTarget.h"

#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>

#include "platform/soui/SHostWnd.h"

namespace SOUI {

namespace {

constexpr const char* kFilterName = "kit_drop_target";

DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
    DWORD f = 0;
    if (buttons & Qt::LeftButton) f |= MK_LBUTTON;
    if (buttons & Qt::RightButton) f |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton) f |= MK_MBUTTON;
    if (mods & Qt::ShiftModifier) f |= MK_SHIFT;
    if (mods & Qt::ControlModifier) f |= MK_CONTROL;
    return f;
}

Qt::DropAction ActionOf(DWORD effect) {
    if (effect & DROPEFFECT_MOVE) return Qt::MoveAction;
    if (effect & DROPEFFECT_LINK) return Qt::LinkAction;
    return Qt::CopyAction;
}

// Lives as a child of the element's widget, so it goes with the element.
class DropFilter : public QObject {
public:
    DropFilter(QWidget* element, IDropTarget* target) : QObject(element), m_element(element), m_target(target) {
        setObjectName(kFilterName);
        element->setAcceptDrops(true);
        element->installEventFilter(this);
    }
    ~DropFilter() override {
        if (m_element) m_element->removeEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != m_element) return false;
        switch (e->type()) {
            case QEvent::DragEnter:
            case QEvent::DragMove:
            case QEvent::Drop: {
                auto* d = static_cast<QDropEvent*>(e);
                QPoint g = m_element->mapToGlobal(d->position().toPoint());
                POINT pt{g.x(), g.y()};
                DWORD keys = KeyState(d->buttons(), d->modifiers());
                DWORD effect = e->type() == QEvent::DragEnter  ? m_target->DragEnter(d->mimeData(), keys, pt)
                               : e->type() == QEvent::DragMove ? m_target->DragOver(keys, pt)
                                                               : m_target->Drop(d->mimeData(), keys, pt);
                if (effect == DROPEFFECT_NONE) {
                    d->ignore();
                } else {
                    d->setDropAction(ActionOf(effect));
                    d->accept();
                }
                return true;
            }
            case QEvent::DragLeave: m_target->DragLeave(); return true;
            default: return false;
        }
    }

private:
    QWidget* m_element;
    IDropTarget* m_target;
};

SWindow* FindBySwnd(SWindow* w, SWND swnd) {
    if (!w) return nullptr;
    if (w->GetSwnd() == swnd) return w;
    for (SWindow* c : w->GetChildren())
        if (SWindow* f = FindBySwnd(c, swnd)) return f;
    return nullptr;
}

}  // namespace

BOOL SHostWnd::RegisterDragDrop(SWND swnd, IDropTarget* target) {
    SWindow* element = target ? FindBySwnd(m_root, swnd) : nullptr;
    if (!element) return FALSE;
    RevokeDragDrop(swnd);
    new DropFilter(element, target);
    return TRUE;
}

BOOL SHostWnd::RevokeDragDrop(SWND swnd) {
    SWindow* element = FindBySwnd(m_root, swnd);
    if (!element) return FALSE;
    auto* old = element->findChild<DropFilter*>(kFilterName, Qt::FindDirectChildrenOnly);
    if (!old) return FALSE;
    delete old;
    element->setAcceptDrops(false);
    return TRUE;
}

}  // namespace SOUI
