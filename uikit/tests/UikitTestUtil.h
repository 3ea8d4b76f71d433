#pragma once
// Small helpers of the controls' tests: a host window built from an inline
// layout, event recorders and fixed-size test skins.
#include "platform/soui/tests/KitTestUtil.h"

#include <QPainter>
#include <pugixml.hpp>

#include <memory>
#include <vector>

namespace uitest {

inline std::unique_ptr<SOUI::SHostWnd> MakeHost(const char* xml, int x = 60, int y = 60) {
    auto host = std::make_unique<SOUI::SHostWnd>();
    pugi::xml_document doc;
    if (!doc.load_string(xml)) return nullptr;
    pugi::xml_node root = doc.child("SOUI");
    if (!host->CreateEx(0, SOUI::WS_VISIBLE, 0, x, y, 0, 0, &root)) return nullptr;
    kittest::WaitFor([&] { return host->GetHostWidget()->isVisible(); });
    host->UpdateLayout();
    return host;
}

// Records the events of one id raised by an element.
template <class E>
struct Recorder {
    std::vector<E> got;
    explicit Recorder(SOUI::SWindow* w) {
        w->GetEventSet()->subscribeEvent(E::EventID, SOUI::Subscriber([this](SOUI::EventArgs* e) {
                                             got.push_back(*static_cast<E*>(e));
                                             return false;
                                         }));
    }
};

// A skin of a fixed size that fills its rectangle with one colour per state.
class FlatSkin : public SOUI::ISkinObj {
public:
    FlatSkin(const wchar_t* name, int w, int h, QColor c, int states = 1) : m_size(w, h), m_color(c), m_states(states) {
        SetName(name);
    }
    void Draw(QPainter& p, const QRect& rc, int state) const override {
        p.fillRect(rc, state == 0 ? m_color : m_color.darker(100 + 30 * state));
    }
    SOUI::CSize GetSkinSize() const override { return m_size; }
    int GetStates() const override { return m_states; }
    bool SetAttribute(const SOUI::SStringW&, const SOUI::SStringW&) override { return false; }

private:
    SOUI::CSize m_size;
    QColor m_color;
    int m_states;
};

inline void AddSkin(std::shared_ptr<SOUI::ISkinObj> s) {
    SOUI::SApplication::getSingleton().GetGlobalSkinPool().Add(std::move(s));
}

inline QPoint Center(const SOUI::CRect& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

}  // namespace uitest
