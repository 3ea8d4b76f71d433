#include "uikit/SCtrlSwitch.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

SCtrlSwitch::SCtrlSwitch() {
    if (auto* app = SApplication::getSingletonPtr()) m_thumbSkin = app->GetSkin(L"_skin.sys.slider.thumb");
    m_value = 0;
}

HRESULT SCtrlSwitch::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"thumbSkin")) {
        auto* app = SApplication::getSingletonPtr();
        m_thumbSkin = app ? app->GetSkin(value) : nullptr;
        if (!bLoading) RequestRelayout(), update();
        return S_OK;
    }
    if (name == L"bkgndSkin") m_ownBkgnd = true;
    if (name == L"posSkin") m_ownPos = true;
    return SProgress::SetAttribute(name, value, bLoading);
}

void SCtrlSwitch::OnInitFinished(const pugi::xml_node&) {
    // Without skins of its own a vertical switch takes the kit's vertical bars.
    auto* app = SApplication::getSingletonPtr();
    if (!app || !m_vertical) return;
    if (!m_ownBkgnd) m_bkgnd = app->GetSkin(L"_skin.sys.vert.prog.bkgnd");
    if (!m_ownPos) m_pos = app->GetSkin(L"_skin.sys.vert.prog.bar");
}

void SCtrlSwitch::SetChecked(bool checked) { SetValue(checked ? 1 : 0); }

CRect SCtrlSwitch::GetPartRect(int part) const {
    int w = width(), h = height();
    switch (part) {
        case 1: return CRect(w / 2, 0, w, h);
        case 0:
        case 3: return CRect(0, 0, w / 2, h);
        case 2: {
            QRect r = ContentRect();
            CSize t = m_thumbSkin ? m_thumbSkin->GetSkinSize() : CSize();
            int left = IsChecked() ? r.x() + r.width() - t.cx : r.x();
            int bottom = r.y() + r.height();
            return CRect(left, bottom - t.cy, left + t.cx, bottom);
        }
        default: return CRect();
    }
}

void SCtrlSwitch::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    QRect client =
        rect().adjusted(m_style.margin.left, m_style.margin.top, -m_style.margin.right, -m_style.margin.bottom);
    if (m_value == 1 && m_pos)
        m_pos->Draw(p, client, 0);
    else if (m_value == 0 && m_bkgnd)
        m_bkgnd->Draw(p, client, 0);
    if (m_thumbSkin) {
        CRect t = GetPartRect(2);
        m_thumbSkin->Draw(p, QRect(t.left, t.top, t.Width(), t.Height()), 0);
    }
}

CSize SCtrlSwitch::MeasureContent(int, int) {
    CSize b = m_bkgnd ? m_bkgnd->GetSkinSize() : CSize();
    CSize t = m_thumbSkin ? m_thumbSkin->GetSkinSize() : CSize();
    return m_vertical ? CSize(std::max(b.cx, t.cx), b.cy) : CSize(b.cx, std::max(b.cy, t.cy));
}

void SCtrlSwitch::mousePressEvent(QMouseEvent* e) {
    // Qt keeps delivering to the pressed widget until the release: the
    // capture the switch needs to see a release outside itself.
    if (e->button() == Qt::LeftButton) m_pressed = true;
    e->accept();
}

void SCtrlSwitch::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    if (e->button() != Qt::LeftButton || !m_pressed) return;
    m_pressed = false;
    m_value = m_value == 0 ? 1 : 0;
    EventSliderPos evt(this);
    evt.nPos = m_value;
    FireEvent(evt);
    update();
}

void SCtrlSwitch::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

}  // namespace SOUI
