// The kit's layout engine: anchor positions ("pos") and linear boxes
// (vbox/hbox with size, weight, extend and gravity).
#include "platform/soui/SWindow.h"
#include "platform/soui/SSkin.h"

#include <algorithm>

namespace SOUI {
namespace {
int Resolve(const PosItem& it, int start, int end, int prevStart, int prevEnd) {
    switch (it.ref) {
        case PosItem::kStart: return start + it.value;
        case PosItem::kEnd: return end - it.value;
        case PosItem::kPrevEnd: return prevEnd + it.value;
        case PosItem::kPrevStart: return prevStart + it.value;
        case PosItem::kSize: return start + it.value;
        case PosItem::kCenter: return (start + end) / 2 + it.value;
    }
    return start;
}

bool Shown(SWindow* w) { return w->IsVisible(FALSE); }
}  // namespace

CSize SWindow::GetDesiredSize(int wHint, int hHint) {
    bool fixedW = m_layout.widthSet && m_layout.width >= 0;
    bool fixedH = m_layout.heightSet && m_layout.height >= 0;
    if (fixedW && fixedH) return CSize(m_layout.width, m_layout.height);
    CSize c = MeasureContent(fixedW ? m_layout.width : wHint, fixedH ? m_layout.height : hHint);
    return CSize(fixedW ? m_layout.width : c.cx, fixedH ? m_layout.height : c.cy);
}

CSize SWindow::MeasureContent(int wHint, int hHint) {
    const CRect& m = m_style.margin;
    const CRect& p = m_style.padding;
    int padW = m.left + m.right + p.left + p.right, padH = m.top + m.bottom + p.top + p.bottom;
    CSize sz;
    if (m_skin) sz = m_skin->GetSkinSize();
    if (!m_strText.empty()) {
        int maxW = wHint > 0 ? wHint - padW - m_style.inset.left - m_style.inset.right : -1;
        CSize t = MeasureText(m_strText, maxW);
        sz.cx = std::max(sz.cx, t.cx + padW + m_style.inset.left + m_style.inset.right);
        sz.cy = std::max(sz.cy, t.cy + padH + m_style.inset.top + m_style.inset.bottom);
    }
    CSize ch = MeasureChildren(wHint < 0 ? -1 : std::max(0, wHint - padW), hHint < 0 ? -1 : std::max(0, hHint - padH));
    if (ch.cx > 0 || ch.cy > 0) {
        sz.cx = std::max(sz.cx, ch.cx + padW);
        sz.cy = std::max(sz.cy, ch.cy + padH);
    }
    return sz;
}

CSize SWindow::MeasureChildren(int wHint, int hHint) {
    CSize total;
    auto kids = GetChildren();
    if (m_layoutKind != LayoutKind::Anchor) {
        bool vert = m_layoutKind == LayoutKind::VBox;
        int main = 0, cross = 0;
        for (SWindow* c : kids) {
            if (!Shown(c)) continue;
            const LayoutParam& lp = c->m_layout;
            int crossHint = vert ? (wHint < 0 ? -1 : wHint - lp.extend.left - lp.extend.right)
                                 : (hHint < 0 ? -1 : hHint - lp.extend.top - lp.extend.bottom);
            CSize d = vert ? c->GetDesiredSize(crossHint, -1) : c->GetDesiredSize(-1, crossHint);
            int mainSpec = vert ? lp.height : lp.width;
            int cm = (vert ? lp.heightSet : lp.widthSet) && mainSpec >= 0 ? mainSpec : (vert ? d.cy : d.cx);
            if (mainSpec == SIZE_MATCH_PARENT) cm = vert ? d.cy : d.cx;
            main += cm + (vert ? lp.extend.top + lp.extend.bottom : lp.extend.left + lp.extend.right);
            cross = std::max(
                cross, (vert ? d.cx + lp.extend.left + lp.extend.right : d.cy + lp.extend.top + lp.extend.bottom));
        }
        return vert ? CSize(cross, main) : CSize(main, cross);
    }
    // Anchor: the extent of children placed from the start edges.
    int prevEndX = 0, prevEndY = 0;
    for (SWindow* c : kids) {
        if (!Shown(c)) continue;
        const auto& pos = c->m_layout.pos;
        CSize d = c->GetDesiredSize(-1, -1);
        int x = 0, y = 0, r = d.cx, b = d.cy;
        if (pos.size() >= 2) {
            x = pos[0].ref == PosItem::kPrevEnd ? prevEndX + pos[0].value
                : pos[0].ref == PosItem::kStart ? pos[0].value
                                                : 0;
            y = pos[1].ref == PosItem::kPrevEnd ? prevEndY + pos[1].value
                : pos[1].ref == PosItem::kStart ? pos[1].value
                                                : 0;
            r = x + d.cx, b = y + d.cy;
            if (pos.size() == 4) {
                if (pos[2].ref == PosItem::kSize)
                    r = x + pos[2].value;
                else if (pos[2].ref == PosItem::kStart)
                    r = pos[2].value;
                if (pos[3].ref == PosItem::kSize)
                    b = y + pos[3].value;
                else if (pos[3].ref == PosItem::kStart)
                    b = pos[3].value;
            }
            // Children tied to the far edges need at least their own size.
            if (pos[0].ref == PosItem::kEnd) r = pos[0].value;
            if (pos[1].ref == PosItem::kEnd) b = pos[1].value;
        }
        prevEndX = r, prevEndY = b;
        total.cx = std::max(total.cx, r);
        total.cy = std::max(total.cy, b);
    }
    return total;
}

void SWindow::Move(const CRect& rc) {
    setGeometry(QRect(rc.left, rc.top, std::max(0, rc.Width()), std::max(0, rc.Height())));
    UpdateChildrenPosition();
}

void SWindow::UpdateChildrenPosition() { LayoutChildren(ContentRect()); }

void SWindow::LayoutChildren(const QRect& cr) {
    int L = cr.left(), T = cr.top(), R = cr.right() + 1, B = cr.bottom() + 1;
    auto kids = GetChildren();
    if (m_layoutKind == LayoutKind::Anchor) {
        int pl = L, pt = T, pr = L, pb = T;  // previous sibling's rectangle
        for (SWindow* c : kids) {
            const LayoutParam& lp = c->m_layout;
            int x1 = L, y1 = T, x2, y2;
            if (lp.pos.size() >= 2) {
                x1 = Resolve(lp.pos[0], L, R, pl, pr);
                y1 = Resolve(lp.pos[1], T, B, pt, pb);
            }
            if (lp.pos.size() == 4) {
                x2 = lp.pos[2].ref == PosItem::kSize ? x1 + lp.pos[2].value : Resolve(lp.pos[2], L, R, pl, pr);
                y2 = lp.pos[3].ref == PosItem::kSize ? y1 + lp.pos[3].value : Resolve(lp.pos[3], T, B, pt, pb);
            } else {
                int w = lp.width, h = lp.height;
                CSize d;
                bool needW = !(lp.widthSet && w >= 0) && w != SIZE_MATCH_PARENT;
                bool needH = !(lp.heightSet && h >= 0) && h != SIZE_MATCH_PARENT;
                if (needW || needH) d = c->GetDesiredSize(needW ? -1 : (w >= 0 ? w : R - x1), -1);
                x2 = x1 + (w == SIZE_MATCH_PARENT ? R - x1 : needW ? d.cx : w);
                y2 = y1 + (h == SIZE_MATCH_PARENT ? B - y1 : needH ? d.cy : h);
            }
            if (x2 < x1) x2 = x1;
            if (y2 < y1) y2 = y1;
            int dx = int(lp.offsetX * float(x2 - x1)), dy = int(lp.offsetY * float(y2 - y1));
            CRect rc(x1 + dx, y1 + dy, x2 + dx, y2 + dy);
            c->Move(rc);
            pl = rc.left, pt = rc.top, pr = rc.right, pb = rc.bottom;
        }
        return;
    }

    // Linear: invisible children take no space.
    bool vert = m_layoutKind == LayoutKind::VBox;
    int avail = vert ? B - T : R - L;
    int crossAvail = vert ? R - L : B - T;
    struct Item {
        SWindow* w;
        int main, cross;
    };
    std::vector<Item> items;
    int used = 0;
    float weights = 0;
    for (SWindow* c : kids) {
        if (!Shown(c)) {
            c->setGeometry(0, 0, 0, 0);
            continue;
        }
        const LayoutParam& lp = c->m_layout;
        int eMain = vert ? lp.extend.top + lp.extend.bottom : lp.extend.left + lp.extend.right;
        int eCross = vert ? lp.extend.left + lp.extend.right : lp.extend.top + lp.extend.bottom;
        int mainSpec = vert ? lp.height : lp.width;
        bool mainSet = vert ? lp.heightSet : lp.widthSet;
        int crossSpec = vert ? lp.width : lp.height;
        bool crossSet = vert ? lp.widthSet : lp.heightSet;
        int cross = crossSpec == SIZE_MATCH_PARENT ? crossAvail - eCross
                    : (crossSet && crossSpec >= 0) ? crossSpec
                                                   : -1;
        int main;
        float weight = lp.weight;
        if (mainSpec == SIZE_MATCH_PARENT) {
            main = 0;
            if (weight <= 0) weight = 1;
        } else if (mainSet && mainSpec >= 0) {
            main = mainSpec;
        } else {
            CSize d = vert ? c->GetDesiredSize(cross >= 0 ? cross : crossAvail - eCross, -1)
                           : c->GetDesiredSize(-1, cross >= 0 ? cross : crossAvail - eCross);
            main = vert ? d.cy : d.cx;
            if (cross < 0) cross = vert ? d.cx : d.cy;
        }
        if (cross < 0) {
            CSize d = c->GetDesiredSize(vert ? -1 : main, vert ? main : -1);
            cross = vert ? d.cx : d.cy;
        }
        used += main + eMain;
        weights += weight;
        items.push_back({c, main, std::min(cross, std::max(0, crossAvail - eCross))});
    }
    int rest = std::max(0, avail - used);
    int pos = vert ? T : L;
    for (auto& it : items) {
        const LayoutParam& lp = it.w->m_layout;
        float weight = lp.weight;
        int mainSpec = vert ? lp.height : lp.width;
        if (mainSpec == SIZE_MATCH_PARENT && weight <= 0) weight = 1;
        int main = it.main + (weights > 0 && weight > 0 ? int(float(rest) * weight / weights) : 0);
        int eBefore = vert ? lp.extend.top : lp.extend.left;
        int eAfter = vert ? lp.extend.bottom : lp.extend.right;
        int cBefore = vert ? lp.extend.left : lp.extend.top;
        int cAfter = vert ? lp.extend.right : lp.extend.bottom;
        int crossStart = vert ? L : T;
        int free = crossAvail - cBefore - cAfter - it.cross;
        int c0 = crossStart + cBefore + (m_gravity == GRAVITY_CENTER ? free / 2 : m_gravity == GRAVITY_END ? free : 0);
        int m0 = pos + eBefore;
        CRect rc = vert ? CRect(c0, m0, c0 + it.cross, m0 + main) : CRect(m0, c0, m0 + main, c0 + it.cross);
        it.w->Move(rc);
        pos = m0 + main + eAfter;
    }
}

}  // namespace SOUI
