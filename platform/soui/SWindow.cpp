#include "platform/soui/SWindow.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimerEvent>
#include <pugixml.hpp>

#include <atomic>

namespace SOUI {
namespace {
std::atomic<SWND> g_nextSwnd{1};

bool ParsePosItem(SStringW s, PosItem& out) {
    s.Trim();
    if (s.empty()) return false;
    PosItem it;
    wchar_t c = s[0];
    if (c == L'[')
        it.ref = PosItem::kPrevEnd, s = s.Mid(1);
    else if (c == L']')
        it.ref = PosItem::kPrevStart, s = s.Mid(1);
    else if (c == L'@')
        it.ref = PosItem::kSize, s = s.Mid(1);
    else if (c == L'|')
        it.ref = PosItem::kCenter, s = s.Mid(1);
    else if (c == L'-')
        it.ref = PosItem::kEnd, s = s.Mid(1);
    auto ls = ParseLayoutSize(s);
    if (!ls) return false;
    it.value = ls->ToPixels();
    out = it;
    return true;
}

int ParseSizeSpec(const SStringW& v) {
    SStringW s = v;
    s.Trim().MakeLower();
    if (s == L"full" || s == L"match_parent") return SIZE_MATCH_PARENT;
    if (s == L"wrap" || s == L"wrap_content") return SIZE_WRAP_CONTENT;
    auto ls = ParseLayoutSize(s);
    if (!ls) return SIZE_WRAP_CONTENT;
    int px = ls->ToPixels();
    return px < 0 ? (px == -2 ? SIZE_MATCH_PARENT : SIZE_WRAP_CONTENT) : px;
}

int ParseId(const SStringW& v) {
    if (v == L"IDOK") return IDOK;
    if (v == L"IDCANCEL") return IDCANCEL;
    if (v == L"IDCLOSE") return IDCLOSE;
    return ParseInt(v, 0);
}

Qt::CursorShape CursorShapeOf(const SStringW& name) {
    SStringW n = name;
    n.MakeLower();
    if (n == L"hand") return Qt::PointingHandCursor;
    if (n == L"sizeall") return Qt::SizeAllCursor;
    if (n == L"sizewe") return Qt::SizeHorCursor;
    if (n == L"sizens") return Qt::SizeVerCursor;
    if (n == L"sizenwse") return Qt::SizeFDiagCursor;
    if (n == L"sizenesw") return Qt::SizeBDiagCursor;
    if (n == L"ibeam") return Qt::IBeamCursor;
    if (n == L"cross") return Qt::CrossCursor;
    if (n == L"wait") return Qt::WaitCursor;
    if (n == L"help") return Qt::WhatsThisCursor;
    return Qt::ArrowCursor;
}
}  // namespace

SWindow::SWindow() : m_swnd(g_nextSwnd.fetch_add(1)) {
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover, false);
}

SWindow::~SWindow() = default;

SHostWnd* SWindow::GetContainer() const {
    for (QWidget* w = const_cast<SWindow*>(this); w; w = w->parentWidget()) {
        QVariant v = w->property("soui_host");
        if (v.isValid()) return static_cast<SHostWnd*>(v.value<void*>());
        if (w->isWindow()) break;
    }
    return nullptr;
}

SWindow* SWindow::GetParent() const { return dynamic_cast<SWindow*>(parentWidget()); }

std::vector<SWindow*> SWindow::GetChildren() const {
    std::vector<SWindow*> out;
    for (QObject* o : children())
        if (auto* w = dynamic_cast<SWindow*>(o))
            if (!w->m_destroyed) out.push_back(w);
    return out;
}

SWindow* SWindow::GetWindow(int code) const {
    if (code == GSW_PARENT) return GetParent();
    if (code == GSW_FIRSTCHILD || code == GSW_LASTCHILD) {
        auto c = GetChildren();
        if (c.empty()) return nullptr;
        return code == GSW_FIRSTCHILD ? c.front() : c.back();
    }
    SWindow* p = GetParent();
    if (!p) return nullptr;
    auto sib = p->GetChildren();
    for (size_t i = 0; i < sib.size(); ++i)
        if (sib[i] == this) {
            if (code == GSW_NEXTSIBLING) return i + 1 < sib.size() ? sib[i + 1] : nullptr;
            if (code == GSW_PREVSIBLING) return i > 0 ? sib[i - 1] : nullptr;
        }
    return nullptr;
}

SWindow* SWindow::FindChildByName(const SStringW& name, int depth) const {
    if (depth == 0 || name.empty()) return nullptr;
    auto kids = GetChildren();
    // Depth-first in document order.
    for (SWindow* c : kids) {
        if (c->m_name == name) return c;
        if (SWindow* f = c->FindChildByName(name, depth < 0 ? -1 : depth - 1)) return f;
    }
    return nullptr;
}

SWindow* SWindow::FindChildByID(int id, int depth) const {
    if (depth == 0) return nullptr;
    for (SWindow* c : GetChildren()) {
        if (c->m_id == id) return c;
        if (SWindow* f = c->FindChildByID(id, depth < 0 ? -1 : depth - 1)) return f;
    }
    return nullptr;
}

bool SWindow::InitFromXml(const pugi::xml_node& node) {
    auto* app = SApplication::getSingletonPtr();
    AttrList attrs;
    SStringW tag = Utf82W(node.name());
    if (app)
        if (const AttrList* def = app->GetObjDefAttr(tag)) attrs = *def;
    const AttrList own = SApplication::GetNodeAttributes(node);
    attrs.insert(attrs.end(), own.begin(), own.end());
    // trCtx first: texts below are translated with it.
    for (auto& a : attrs)
        if (a.first == L"trCtx") m_trCtx = a.second;
    ApplyAttributes(attrs, TRUE);
    CreateChildren(node);
    OnInitFinished(node);
    return true;
}

bool SWindow::CreateChildren(const pugi::xml_node& node) {
    auto* app = SApplication::getSingletonPtr();
    if (!app) return false;
    for (auto c : node.children()) {
        if (c.type() != pugi::node_element) continue;
        SWindow* child = app->CreateWindowByName(Utf82W(c.name()));
        if (!child) continue;  // unknown tags (and special children) are skipped
        InsertChild(child);
        child->InitFromXml(c);
    }
    return true;
}

bool SWindow::CreateChildren(const SStringW& xml) {
    pugi::xml_document doc;
    SStringA utf8 = W2Utf8(xml);
    if (!doc.load_buffer(utf8.data(), utf8.size())) return false;
    CreateChildren(doc);
    RequestRelayout();
    return true;
}

SWindow* SWindow::InsertChild(SWindow* child, SWindow* after) {
    child->setParent(this);
    if (after) child->stackUnder(after);
    child->setVisible(!child->property("soui_hidden").toBool());
    return child;
}

void DestroySubtree(SWindow* w) {
    for (SWindow* c : w->GetChildren()) DestroySubtree(c);
    if (!w->m_destroyed) {
        w->m_destroyed = true;
        w->OnDestroy();
    }
}

bool SWindow::DestroyChild(SWindow* child) {
    if (!child || child->parentWidget() != this) return false;
    DestroySubtree(child);
    child->hide();
    child->setParent(nullptr);
    child->deleteLater();
    RequestRelayout();
    return true;
}

void SWindow::DestroyAllChildren() {
    for (SWindow* c : GetChildren()) DestroyChild(c);
}

void SWindow::ApplyAttributes(const AttrList& attrs, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    for (auto& a : attrs) SetAttribute(a.first, app ? app->ResolveValue(a.second) : a.second, bLoading);
}

HRESULT SWindow::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    auto* app = SApplication::getSingletonPtr();
    bool relayout = false;
    HRESULT hr = S_OK;
    if (name == L"name")
        m_name = value;
    else if (name == L"id")
        m_id = ParseId(value);
    else if (name == L"data")
        m_userData = uintptr_t(ParseInt(value));
    else if (name == L"class") {
        if (app)
            for (auto& c : SplitList(value, L','))
                if (const AttrList* ca = app->GetStyle(c)) ApplyAttributes(*ca, bLoading);
        return S_OK;
    } else if (name == L"pos") {
        m_layout.pos.clear();
        for (auto& item : SplitList(value, L',')) {
            PosItem it;
            if (ParsePosItem(item, it)) m_layout.pos.push_back(it);
        }
        if (m_layout.pos.size() != 2 && m_layout.pos.size() != 4) m_layout.pos.clear();
        relayout = true;
    } else if (name == L"size") {
        auto parts = SplitList(value, L',');
        if (parts.size() == 2) {
            m_layout.width = ParseSizeSpec(parts[0]);
            m_layout.height = ParseSizeSpec(parts[1]);
            m_layout.widthSet = m_layout.heightSet = true;
        }
        relayout = true;
    } else if (name == L"width") {
        m_layout.width = ParseSizeSpec(value), m_layout.widthSet = true, relayout = true;
    } else if (name == L"height") {
        m_layout.height = ParseSizeSpec(value), m_layout.heightSet = true, relayout = true;
    } else if (name == L"offset") {
        auto parts = SplitList(value, L',');
        if (parts.size() == 2) {
            m_layout.offsetX = std::wcstof(parts[0].c_str(), nullptr);
            m_layout.offsetY = std::wcstof(parts[1].c_str(), nullptr);
        }
        relayout = true;
    } else if (name == L"weight") {
        m_layout.weight = std::wcstof(value.c_str(), nullptr), relayout = true;
    } else if (name == L"extend") {
        m_layout.extend = ParseRect4(value), relayout = true;
    } else if (name == L"extend_left") {
        m_layout.extend.left = ParseInt(value), relayout = true;
    } else if (name == L"extend_top") {
        m_layout.extend.top = ParseInt(value), relayout = true;
    } else if (name == L"extend_right") {
        m_layout.extend.right = ParseInt(value), relayout = true;
    } else if (name == L"extend_bottom") {
        m_layout.extend.bottom = ParseInt(value), relayout = true;
    } else if (name == L"layout") {
        SStringW v = value;
        v.MakeLower();
        m_layoutKind = v == L"vbox" ? LayoutKind::VBox : v == L"hbox" ? LayoutKind::HBox : LayoutKind::Anchor;
        relayout = true;
    } else if (name == L"gravity") {
        SStringW v = value;
        v.MakeLower();
        m_gravity = (v == L"center") ? GRAVITY_CENTER : (v == L"right" || v == L"bottom") ? GRAVITY_END : GRAVITY_START;
        relayout = true;
    } else if (name == L"padding") {
        m_style.padding = ParseRect4(value), relayout = true;
    } else if (name == L"margin") {
        m_style.margin = ParseRect4(value), relayout = true;
    } else if (name == L"inset") {
        m_style.inset = ParseRect4(value), relayout = true;
    } else if (name == L"skin") {
        m_skin = app ? app->GetSkin(value) : nullptr;
        relayout = true;
    } else if (name == L"colorBkgnd") {
        m_style.colorBkgnd = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"colorText") {
        m_style.colorText = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"colorTextHover") {
        m_style.colorTextHover = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"colorTextPush") {
        m_style.colorTextPush = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"colorTextDisable") {
        m_style.colorTextDisable = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"colorBorder") {
        m_style.colorBorder = ParseColor(value).value_or(CR_INVALID);
    } else if (name == L"font") {
        // Later font strings add to earlier ones (objattr < class < own).
        m_style.font = m_style.font.empty() ? value : m_style.font + L"," + value;
        relayout = true;
    } else if (name == L"align") {
        SStringW v = value;
        v.MakeLower();
        m_style.align = v == L"center" ? 1 : v == L"right" ? 2 : 0;
    } else if (name == L"valign") {
        SStringW v = value;
        v.MakeLower();
        m_style.valign = v == L"top" ? 0 : v == L"bottom" ? 2 : 1;
    } else if (name == L"dotted") {
        m_style.dotted = ParseBool(value);
    } else if (name == L"multiLines") {
        m_style.multiLines = ParseBool(value), relayout = true;
    } else if (name == L"wordWrap") {
        m_style.wordWrap = ParseBool(value), relayout = true;
    } else if (name == L"text") {
        m_strText = tr(value);
        relayout = true;
    } else if (name == L"tip") {
        m_tip = tr(value);
        if (!bLoading)
            if (SHostWnd* h = GetContainer()) h->OnElementTipChanged(this);
    } else if (name == L"cursor") {
        m_style.cursor = value;
        ApplyCursor();
    } else if (name == L"visible" || name == L"show") {
        SetVisible(ParseBool(value), !bLoading);
        return S_OK;
    } else if (name == L"enable") {
        EnableWindow(ParseBool(value), !bLoading);
    } else if (name == L"focusable") {
        setFocusPolicy(ParseBool(value) ? Qt::StrongFocus : Qt::NoFocus);
    } else if (name == L"msgTransparent") {
        m_msgTransparent = ParseBool(value);
        setAttribute(Qt::WA_TransparentForMouseEvents, m_msgTransparent);
    } else if (name == L"mouseTrack") {
        // An element that tracks the mouse takes the pointer (hover, cursor,
        // tip) even where its class lets mouse messages through, as a text's
        // does: a help mark made of a text shows its tip.
        if (ParseBool(value)) {
            m_msgTransparent = false;
            setAttribute(Qt::WA_TransparentForMouseEvents, false);
        }
    } else if (name == L"alpha") {
        m_style.alpha = std::clamp(ParseInt(value, 255), 0, 255);
    } else if (name == L"trCtx") {
        m_trCtx = value;
    } else if (name == L"round") {
        auto n = ParseIntList(value);
        if (!n.empty()) m_style.roundX = n[0], m_style.roundY = n.size() > 1 ? n[1] : n[0];
    } else if (name == L"checked") {
        SetCheck(ParseBool(value));
    } else {
        hr = E_NOTIMPL;
    }
    if (!bLoading) {
        if (relayout) RequestRelayout();
        update();
    }
    return hr;
}

SStringW SWindow::GetWindowText(BOOL) const { return m_strText; }

void SWindow::SetWindowText(const SStringW& text) {
    m_strText = text;
    RequestRelayout();
    update();
}

void SWindow::SetToolTipText(const SStringW& tip) {
    m_tip = tip;
    if (SHostWnd* h = GetContainer()) h->OnElementTipChanged(this);
}

SStringW SWindow::GetTrCtx() const {
    if (!m_trCtx.empty()) return m_trCtx;
    if (SWindow* p = GetParent()) return p->GetTrCtx();
    if (SHostWnd* h = GetContainer()) return h->GetTrCtx();
    return SStringW();
}

SStringW SWindow::tr(const SStringW& src) const {
    auto* app = SApplication::getSingletonPtr();
    return app ? app->tr(src, GetTrCtx()) : src;
}

void SWindow::SetVisible(BOOL show, BOOL redraw) {
    setProperty("soui_hidden", !show);
    setVisible(show != FALSE);
    RequestRelayout();
}

BOOL SWindow::IsVisible(BOOL checkParents) const {
    if (property("soui_hidden").toBool()) return FALSE;
    if (!checkParents) return TRUE;
    return isVisible() ? TRUE : FALSE;
}

void SWindow::EnableWindow(BOOL enable, BOOL) {
    setEnabled(enable != FALSE);
    update();
}

BOOL SWindow::IsDisabled(BOOL checkParents) const {
    return checkParents ? !isEnabled() : testAttribute(Qt::WA_ForceDisabled);
}

void SWindow::SetCheck(BOOL check) {
    m_checked = check != FALSE;
    update();
}

int SWindow::GetState() const {
    if (!isEnabled()) return 3;
    int st = m_pushed ? 2 : m_hover ? 1 : 0;
    if (m_checked) {
        if (m_skin && m_skin->GetStates() >= 8) return 4 + st;
        return 2;
    }
    return st;
}

QFont SWindow::GetFont() const {
    auto* app = SApplication::getSingletonPtr();
    QFont f = app ? app->GetDefFont() : QApplication::font();
    if (!m_style.font.empty()) ApplyFontString(f, m_style.font);
    return f;
}

CRect SWindow::GetWindowRect() const {
    QWidget* top = window();
    QPoint p = mapTo(top, QPoint(0, 0));
    return CRect(p.x(), p.y(), p.x() + width(), p.y() + height());
}

CRect SWindow::GetClientRect() const {
    CRect r = GetWindowRect();
    r.DeflateRect(m_style.margin.left, m_style.margin.top, m_style.margin.right, m_style.margin.bottom);
    return r;
}

void SWindow::InvalidateRect(const CRect& rc) {
    CRect w = GetWindowRect();
    update(QRect(rc.left - w.left, rc.top - w.top, rc.Width(), rc.Height()));
}

QRect SWindow::ContentRect() const {
    const CRect& m = m_style.margin;
    const CRect& p = m_style.padding;
    return QRect(QPoint(m.left + p.left, m.top + p.top),
                 QPoint(width() - m.right - p.right - 1, height() - m.bottom - p.bottom - 1));
}

void SWindow::RequestRelayout() {
    if (SHostWnd* h = GetContainer()) h->RequestRelayout();
}

void SWindow::UpdateLayout() {
    if (SHostWnd* h = GetContainer())
        h->UpdateLayout();
    else
        UpdateChildrenPosition();
}

void SWindow::SetFocus() { setFocus(Qt::OtherFocusReason); }
void SWindow::KillFocus() {
    if (hasFocus()) clearFocus();
}
BOOL SWindow::IsFocused() const { return hasFocus(); }
void SWindow::SetCapture() { grabMouse(); }
void SWindow::ReleaseCapture() { releaseMouse(); }

BOOL SWindow::FireEvent(EventArgs& evt) {
    if (m_evtSet.isMuted()) return FALSE;
    m_evtSet.FireEvent(evt);
    if (evt.handled) return TRUE;
    if (SHostWnd* h = GetContainer()) return h->HandleEvent(&evt);
    return FALSE;
}

BOOL SWindow::FireCommand() {
    EventCmd e(this);
    return FireEvent(e);
}

LRESULT SWindow::SendSwndMessage(UINT msg, WPARAM wp, LPARAM lp, BOOL* pHandled) {
    LRESULT r = 0;
    BOOL old = m_msgHandled;
    m_msgHandled = TRUE;
    BOOL h = ProcessSwndMessage(msg, wp, lp, r);
    m_msgHandled = old;
    if (pHandled) *pHandled = h;
    return r;
}

BOOL SWindow::SetTimer(char id, UINT elapse) {
    KillTimer(id);
    int qid = startTimer(int(elapse), elapse <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (!qid) return FALSE;
    m_timers[id] = qid;
    return TRUE;
}

void SWindow::KillTimer(char id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return;
    killTimer(it->second);
    m_timers.erase(it);
}

void SWindow::timerEvent(QTimerEvent* e) {
    for (auto& [kid, qid] : m_timers)
        if (qid == e->timerId()) {
            OnTimer(char(kid));
            return;
        }
    QWidget::timerEvent(e);
}

void SWindow::OnClick() { FireCommand(); }

void SWindow::SetCursor(const SStringW& cursor) {
    m_style.cursor = cursor;
    ApplyCursor();
}

void SWindow::ApplyCursor() {
    if (m_style.cursor.empty()) {
        unsetCursor();
        return;
    }
    auto* app = SApplication::getSingletonPtr();
    SStringW type, name;
    SplitResId(m_style.cursor, L"CURSOR", type, name);
    if (app && app->HasResource(L"CURSOR", name)) {
        QImage img = app->LoadImage(L"CURSOR:" + name);
        int hx = ParseInt(app->GetResEntryAttr(L"CURSOR", name, L"hotx"), 0);
        int hy = ParseInt(app->GetResEntryAttr(L"CURSOR", name, L"hoty"), 0);
        setCursor(QCursor(QPixmap::fromImage(img), hx, hy));
        return;
    }
    setCursor(CursorShapeOf(m_style.cursor));
}

void SWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (m_style.alpha < 255) p.setOpacity(m_style.alpha / 255.0);
    OnPaint(p);
    if (IsKeyboardControl() && hasFocus() && KeyboardCuesShown()) {
        p.setOpacity(1.0);
        p.setPen(QPen(QColor(0xff, 0x7a, 0x1a), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

// As desktop toolkits do, a window shows where the keyboard is only once the
// keyboard has been used in it: a dialog just opened shows no frame on the
// button it focused.
static const char* const kKeyboardCues = "soui_keyboard_cues";

bool SWindow::KeyboardCuesShown() const { return window()->property(kKeyboardCues).toBool(); }

void SWindow::ShowKeyboardCues() {
    if (KeyboardCuesShown()) return;
    ShowKeyboardCuesIn(window());
    update();
}

void SWindow::ShowKeyboardCuesIn(QWidget* top) {
    if (top) top->setProperty(kKeyboardCues, true);
}

void SWindow::keyPressEvent(QKeyEvent* e) {
    if (!IsKeyboardControl() || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return QWidget::keyPressEvent(e);
    ShowKeyboardCues();
    switch (e->key()) {
        case Qt::Key_Space:
            if (isEnabled()) OnClick();
            e->accept();
            return;
        case Qt::Key_Up:
        case Qt::Key_Left: focusNextPrevChild(false), e->accept(); return;
        case Qt::Key_Down:
        case Qt::Key_Right: focusNextPrevChild(true), e->accept(); return;
        default: return QWidget::keyPressEvent(e);
    }
}

// Not from the focus reason: Qt also moves the keyboard "by Tab" when the
// control that had it is hidden or disabled, with no key pressed. The key
// filter marks the window when Tab itself is pressed.
void SWindow::focusInEvent(QFocusEvent* e) {
    if (IsKeyboardControl()) update();
    QWidget::focusInEvent(e);
}

void SWindow::focusOutEvent(QFocusEvent* e) {
    if (IsKeyboardControl()) update();
    QWidget::focusOutEvent(e);
}

void SWindow::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    DrawSkin(p, rect(), GetState());
    if (!m_strText.empty()) DrawText(p, ContentRect());
}

void SWindow::DrawBkgnd(QPainter& p) {
    if (m_style.colorBkgnd == CR_INVALID) return;
    QColor c = KitColorToQColor(m_style.colorBkgnd);
    if (m_style.roundX > 0 || m_style.roundY > 0) {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawRoundedRect(QRectF(rect()), m_style.roundX, m_style.roundY);
        p.restore();
    } else {
        p.fillRect(rect(), c);
    }
}

void SWindow::DrawSkin(QPainter& p, const QRect& rc, int state) {
    if (m_skin) m_skin->Draw(p, rc, state);
}

void SWindow::DrawText(QPainter& p, const QRect& rc0) {
    QRect rc = rc0.adjusted(m_style.inset.left, m_style.inset.top, -m_style.inset.right, -m_style.inset.bottom);
    COLORREF cr = m_style.colorText;
    if (!isEnabled() && m_style.colorTextDisable != CR_INVALID)
        cr = m_style.colorTextDisable;
    else if (m_pushed && m_style.colorTextPush != CR_INVALID)
        cr = m_style.colorTextPush;
    else if (m_hover && m_style.colorTextHover != CR_INVALID)
        cr = m_style.colorTextHover;
    p.setPen(cr == CR_INVALID ? QColor(Qt::black) : KitColorToQColor(cr));
    QFont f = GetFont();
    p.setFont(f);
    int flags = (m_style.align == 1   ? Qt::AlignHCenter
                 : m_style.align == 2 ? Qt::AlignRight
                                      : Qt::AlignLeft) |
                (m_style.valign == 0   ? Qt::AlignTop
                 : m_style.valign == 2 ? Qt::AlignBottom
                                       : Qt::AlignVCenter);
    QString text = ToQString(m_strText);
    if (m_style.multiLines || m_style.wordWrap) {
        p.drawText(rc, flags | Qt::TextWordWrap, text);
    } else {
        if (m_style.dotted) text = QFontMetrics(f).elidedText(text, Qt::ElideRight, rc.width());
        p.drawText(rc, flags | Qt::TextSingleLine, text);
    }
}

CSize SWindow::MeasureText(const SStringW& text, int maxWidth) const {
    QFontMetrics fm(GetFont());
    QString t = ToQString(text);
    if (t.isEmpty()) return CSize(0, fm.height());
    if ((m_style.multiLines || m_style.wordWrap) && maxWidth > 0) {
        QRect r = fm.boundingRect(QRect(0, 0, maxWidth, 100000), Qt::TextWordWrap, t);
        return CSize(r.width(), r.height());
    }
    QSize s = fm.size(Qt::TextSingleLine, t);
    return CSize(s.width(), s.height());
}

void SWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        m_pushed = true;
        update();
    }
    e->accept();
}

void SWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && m_pushed) {
        m_pushed = false;
        update();
        if (rect().contains(e->position().toPoint()) && isEnabled()) OnClick();
    }
    e->accept();
}

void SWindow::mouseMoveEvent(QMouseEvent* e) { e->accept(); }

void SWindow::enterEvent(QEnterEvent*) {
    m_hover = true;
    update();
    EventSwndMouseHover e(this);
    FireEvent(e);
}

void SWindow::leaveEvent(QEvent*) {
    m_hover = false;
    update();
    EventSwndMouseLeave e(this);
    FireEvent(e);
}

bool SWindow::event(QEvent* e) {
    // A disabled element keeps the mouse: its parent must not take the click.
    if (!isEnabled()) {
        switch (e->type()) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove: e->accept(); return true;
            default: break;
        }
    }
    return QWidget::event(e);
}

void SWindow::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) update();
    QWidget::changeEvent(e);
}

}  // namespace SOUI
