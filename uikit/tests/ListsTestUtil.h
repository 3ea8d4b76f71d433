#pragma once
// Helpers of the list-control tests: hosts built from inline layouts, an
// adapter over a vector of texts, and mouse input sent to elements.
#include "platform/soui/soui.h"
#include "platform/soui/tests/KitTestUtil.h"
#include "uikit/tests/UikitTestUtil.h"
#include "uikit/SMcAdapterBaseEx.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <pugixml.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace liststest {

inline std::unique_ptr<SOUI::SHostWnd> MakeHost(const std::string& xml) {
    return uitest::MakeHost(xml.c_str(), 40, 40);
}

using kittest::Pump;
using kittest::WaitFor;

// Sends a mouse event to the deepest widget under a point of w, as the
// window system would (the event filters of that widget run first).
inline void Mouse(QWidget* w, QEvent::Type type, QPoint local, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = w->childAt(local);
    if (!target) target = w;
    QPoint p = target->mapFrom(w, local);
    QMouseEvent e(type, QPointF(p), QPointF(target->mapToGlobal(p)), button, buttons, mods);
    QApplication::sendEvent(target, &e);
}

inline void Press(QWidget* w, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(w, QEvent::MouseButtonPress, pt, Qt::LeftButton, Qt::LeftButton, mods);
}
inline void Release(QWidget* w, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Mouse(w, QEvent::MouseButtonRelease, pt, Qt::LeftButton, Qt::NoButton, mods);
}
inline void Click(QWidget* w, QPoint pt, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Press(w, pt, mods);
    Release(w, pt, mods);
}

// Rows of texts under columns "col1".."colN"; MoveSelection records its calls.
class TextAdapter : public SOUI::SMcAdapterBaseEx {
public:
    explicit TextAdapter(int rows) {
        for (int i = 0; i < rows; ++i) texts.push_back(L"row " + std::to_wstring(i));
    }
    int getCount() override { return int(texts.size()); }
    void getView(int position, SOUI::SWindow* pItem, pugi::xml_node) override {
        if (SOUI::SWindow* c = pItem->FindChildByName(L"col1")) c->SetWindowText(texts[size_t(position)]);
        ++bound;
    }
    SOUI::SStringW GetColumnName(int iCol) const override { return L"col" + std::to_wstring(iCol + 1); }
    bool MoveSelection(int iTarget, const std::vector<int>& sel) override {
        moves.push_back(iTarget);
        return true;
    }
    std::vector<std::wstring> texts;
    std::vector<int> moves;
    int bound = 0;
};

// Counts the notifications an adapter sends.
class CountingObserver : public SOUI::TObjRefImpl<SOUI::ILvDataSetObserver> {
public:
    void onChanged() override { ++changed; }
    void onInvalidated() override { ++invalidated; }
    void OnItemChanged(int) override { ++itemChanged; }
    int changed = 0, invalidated = 0, itemChanged = 0;
};

}  // namespace liststest
