#include "platform/soui/SSkin.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkinAni.h"

#include <QPainter>
#include <QPainterPath>
#include <pugixml.hpp>

namespace SOUI {

QRect SSkinImgList::FrameRect(int state) const {
    if (m_img.isNull()) return QRect();
    if (state < 0 || state >= m_states) state = 0;
    if (m_vertical) {
        int h = m_img.height() / m_states;
        return QRect(0, state * h, m_img.width(), h);
    }
    int w = m_img.width() / m_states;
    return QRect(state * w, 0, w, m_img.height());
}

void SSkinImgList::Draw(QPainter& p, const QRect& rc, int state) const {
    if (m_img.isNull()) return;
    p.drawImage(rc, m_img, FrameRect(state));
}

CSize SSkinImgList::GetSkinSize() const {
    QRect r = FrameRect(0);
    return CSize(r.width(), r.height());
}

bool SSkinImgList::SetAttribute(const SStringW& name, const SStringW& value) {
    if (name == L"src") {
        auto* app = SApplication::getSingletonPtr();
        if (app) m_img = app->LoadImage(value);
        return true;
    }
    if (name == L"states") {
        m_states = std::max(1, ParseInt(value, 1));
        return true;
    }
    if (name == L"vertical") {
        m_vertical = ParseBool(value);
        return true;
    }
    return false;
}

void SSkinImgFrame::Draw(QPainter& p, const QRect& rc, int state) const {
    if (m_img.isNull()) return;
    QRect src = FrameRect(state);
    int l = m_margin.left, t = m_margin.top, r = m_margin.right, b = m_margin.bottom;
    // Columns/rows of the source and the target grid.
    int sx[4] = {src.left(), src.left() + l, src.right() + 1 - r, src.right() + 1};
    int sy[4] = {src.top(), src.top() + t, src.bottom() + 1 - b, src.bottom() + 1};
    int dx[4] = {rc.left(), rc.left() + l, rc.right() + 1 - r, rc.right() + 1};
    int dy[4] = {rc.top(), rc.top() + t, rc.bottom() + 1 - b, rc.bottom() + 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            QRect s(QPoint(sx[i], sy[j]), QPoint(sx[i + 1] - 1, sy[j + 1] - 1));
            QRect d(QPoint(dx[i], dy[j]), QPoint(dx[i + 1] - 1, dy[j + 1] - 1));
            if (s.isEmpty() || d.isEmpty()) continue;
            p.drawImage(d, m_img, s);
        }
}

bool SSkinImgFrame::SetAttribute(const SStringW& name, const SStringW& value) {
    if (name == L"margin") {
        m_margin = ParseRect4(value);
        return true;
    }
    return SSkinImgList::SetAttribute(name, value);
}

void SSkinColorRect::Draw(QPainter& p, const QRect& rc, int state) const {
    if (state < 0 || state > 3) state = 0;
    COLORREF c = m_colors[state] != CR_INVALID ? m_colors[state] : m_colors[0];
    p.save();
    p.setRenderHint(QPainter::Antialiasing, m_radius > 0);
    QRectF r(rc);
    if (m_borderWidth > 0 && m_border != CR_INVALID) {
        qreal h = m_borderWidth / 2.0;
        r.adjust(h, h, -h, -h);
        p.setPen(QPen(KitColorToQColor(m_border), m_borderWidth));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.setBrush(c != CR_INVALID ? QBrush(KitColorToQColor(c)) : Qt::NoBrush);
    if (m_radius > 0)
        p.drawRoundedRect(r, m_radius, m_radius);
    else
        p.drawRect(r);
    p.restore();
}

bool SSkinColorRect::SetAttribute(const SStringW& name, const SStringW& value) {
    static const wchar_t* states[4] = {L"normal", L"hover", L"pushdown", L"disable"};
    for (int i = 0; i < 4; ++i)
        if (name == states[i]) {
            m_colors[i] = ParseColor(value).value_or(CR_INVALID);
            return true;
        }
    if (name == L"cornerRadius") {
        m_radius = ParseInt(value);
        return true;
    }
    if (name == L"borderColor") {
        m_border = ParseColor(value).value_or(CR_INVALID);
        return true;
    }
    if (name == L"borderWidth") {
        m_borderWidth = ParseInt(value);
        return true;
    }
    return false;
}

std::shared_ptr<ISkinObj> CreateSkin(const pugi::xml_node& node) {
    std::string kind = node.name();
    std::shared_ptr<ISkinObj> s;
    if (kind == "imglist")
        s = std::make_shared<SSkinImgList>();
    else if (kind == "imgframe")
        s = std::make_shared<SSkinImgFrame>();
    else if (kind == "colorrect")
        s = std::make_shared<SSkinColorRect>();
    else if (kind == "gif")
        s = std::make_shared<SSkinGif>();
    else if (kind == "apng")
        s = std::make_shared<SSkinAPNG>();
    if (!s) return nullptr;
    SStringW name = Utf82W(node.attribute("name").value());
    if (name.empty()) return nullptr;
    s->SetName(name);
    for (auto a : node.attributes())
        if (std::string(a.name()) != "name") s->SetAttribute(Utf82W(a.name()), Utf82W(a.value()));
    return s;
}

int SSkinPool::LoadSkins(const pugi::xml_node& skinNode) {
    int n = 0;
    for (auto c : skinNode.children()) {
        if (c.type() != pugi::node_element) continue;
        if (auto s = CreateSkin(c)) {
            Add(s);
            ++n;
        }
    }
    return n;
}

void SSkinPool::Add(std::shared_ptr<ISkinObj> skin) {
    if (skin) m_skins[skin->GetName()] = std::move(skin);
}

std::shared_ptr<ISkinObj> SSkinPool::Get(const SStringW& name) const {
    auto it = m_skins.find(name);
    return it == m_skins.end() ? nullptr : it->second;
}

}  // namespace SOUI
