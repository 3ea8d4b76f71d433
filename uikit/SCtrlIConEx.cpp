#include "uikit/SCtrlIConEx.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"

#include <QPainter>

#include <cmath>

namespace SOUI {

SCtrlIConEx::SCtrlIConEx() = default;

int SCtrlIConEx::PixelsFor(int logical, int scale) {
    return int(std::floor(float(logical) * float(scale) / 100.f + 0.5f));
}

bool SCtrlIConEx::LoadSrc2(int px) {
    auto* app = SApplication::getSingletonPtr();
    QImage img = app ? app->LoadImage(L"ICON:" + m_src2) : QImage();
    if (!img.isNull() && px > 0) img = img.scaled(px, px, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    m_icon = img;
    return !img.isNull();
}

HRESULT SCtrlIConEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (!EqualNoCase(name.c_str(), L"src2")) {
        HRESULT hr = SIconWnd::SetAttribute(name, value, bLoading);
        if (name == L"src") m_src2.clear();  // that icon is the kit control's own
        return hr;
    }
    int c = value.Find(L':');
    m_src2 = c >= 0 ? value.Left(c) : value;
    if (c >= 0) {
        m_iconSize = ParseInt(value.Mid(c + 1), 0);
        LoadSrc2(PixelsFor(m_iconSize, m_scale));
    } else {
        LoadSrc2(0);
        m_iconSize = int(m_icon.width() * 100 / m_scale / 2);
    }
    if (!bLoading) RequestRelayout(), update();
    return S_OK;
}

void SCtrlIConEx::OnScaleChanged(int scale) {
    m_scale = scale > 0 ? scale : 100;
    if (!m_src2.empty()) LoadSrc2(PixelsFor(m_iconSize, m_scale));
    update();
}

QRect SCtrlIConEx::IconRect() const {
    if (m_icon.isNull()) return QRect();
    QRect c = ContentRect();
    int bw = m_icon.width(), bh = m_icon.height();
    if (bw <= 0 || bh <= 0) return c;
    int w = std::min(bw, c.width()), h = std::min(bh, c.height());
    if (bw < bh)
        w = int(float(h) * float(bw) / float(bh));
    else
        h = int(float(w) / (float(bw) / float(bh)));
    return QRect(c.left() + (c.width() - w) / 2, c.top() + (c.height() - h) / 2, w, h);
}

void SCtrlIConEx::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (m_icon.isNull()) return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(IconRect(), m_icon);
}

}  // namespace SOUI
