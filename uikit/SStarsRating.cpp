#include "uikit/SStarsRating.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

SStarsRating::SStarsRating() = default;

HRESULT SStarsRating::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    const wchar_t* n = name.c_str();
    if (EqualNoCase(n, L"starfore"))
        m_starfore = app ? app->GetSkin(value) : nullptr;
    else if (EqualNoCase(n, L"starchoose"))
        m_starchoose = app ? app->GetSkin(value) : nullptr;
    else if (EqualNoCase(n, L"stargap"))
        m_stargap = ParseInt(value, 0);
    else if (EqualNoCase(n, L"starnums"))
        m_starnums = ParseInt(value, 1);
    else if (EqualNoCase(n, L"starchoosenums"))
        m_starchoosenums = ParseInt(value, 1);
    else
        return SWindow::SetAttribute(name, value, bLoading);
    if (!bLoading) RequestRelayout(), update();
    return S_OK;
}

CRect SStarsRating::GetStarRect(int i) const {
    CSize s = m_starfore ? m_starfore->GetSkinSize() : CSize();
    int left = m_style.margin.left + i * (s.cx + m_stargap);
    return CRect(left, m_style.margin.top, left + s.cx, m_style.margin.top + s.cy);
}

CSize SStarsRating::GetDesiredSize(int wHint, int hHint) {
    if (!m_starfore) return SWindow::GetDesiredSize(wHint, hHint);
    CSize s = m_starfore->GetSkinSize();
    const CRect& m = m_style.margin;
    return CSize((m_starnums - 1) * m_stargap + m_starnums * s.cx + m.left + m.right, s.cy + m.top + m.bottom);
}

void SStarsRating::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    auto draw = [&](const std::shared_ptr<ISkinObj>& skin, int count) {
        if (!skin) return;
        CSize own = skin->GetSkinSize();
        for (int i = 0; i < count; ++i) {
            CRect r = GetStarRect(i);
            skin->Draw(p, QRect(r.left, r.top, own.cx, own.cy), 0);
        }
    };
    draw(m_starfore, m_starnums);
    draw(m_starchoose, m_starchoosenums);
    if (!m_strText.empty()) DrawText(p, ContentRect());
}

void SStarsRating::mouseMoveEvent(QMouseEvent* e) {
    e->accept();
    if (!m_starfore) return;
    int x = e->position().toPoint().x();
    int w = m_starfore->GetSkinSize().cx;
    for (int i = 1; i <= m_starnums; ++i) {
        if (x < m_style.margin.left + i * (w + m_stargap)) {
            m_starchoosenums = i;
            update();
            break;
        }
    }
}

}  // namespace SOUI
