#include "platform/soui/SHostWnd.h"

#include <QApplication>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <pugixml.hpp>

#include "platform/soui/HostWidget.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SSkin.h"

namespace SOUI {

SHostWnd::SHostWnd(const SStringW& layout) : m_layoutId(layout) {}

SHostWnd::~SHostWnd() {
    // No messages from a destructor: the derived parts are gone already.
    if (m_hWnd) handles::Unregister(m_hWnd);
    m_hWnd = 0;
    for (auto& [kid, qid] : m_timers)
        if (m_widget) m_widget->killTimer(qid);
    m_timers.clear();
    if (auto* app = SApplication::getSingletonPtr()) {
        app->PopSkinPool(m_skinPool.get());
        app->PopStylePool(m_stylePool.get());
    }
    if (m_widget) {
        m_widget->m_host = nullptr;
        m_widget->setProperty("soui_host", QVariant());
        if (m_root) DestroySubtree(m_root);
        m_widget->hide();
        m_widget->deleteLater();
        m_widget = nullptr;
    }
    delete m_moveStart;
}

HWND SHostWnd::Create(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy) {
    return CreateEx(owner, style, exStyle, x, y, cx, cy, nullptr);
}

HWND SHostWnd::CreateEx(HWND owner, DWORD style, DWORD exStyle, int x, int y, int cx, int cy, pugi::xml_node* xml) {
    auto* app = SApplication::getSingletonPtr();
    if (!app || m_hWnd) return 0;
    pugi::xml_document doc;
    pugi::xml_node root;
    if (xml) {
        root = *xml;
    } else if (!m_layoutId.empty()) {
        SStringW type, name;
        SplitResId(m_layoutId, L"LAYOUT", type, name);
        if (!app->LoadXmlDocument(doc, type, name)) return 0;
        root = doc.child("SOUI");
        if (!root) return 0;
    }
    m_style = style;
    m_exStyle = exStyle;
    if (owner == GetDesktopWindow()) owner = 0;
    SHostWnd* ownerHost = dynamic_cast<SHostWnd*>(handles::Lookup(owner));
    QWidget* ownerWidget = ownerHost ? ownerHost->GetHostWidget() : nullptr;
    bool child = (style & WS_CHILD) && ownerWidget;

    m_hWnd = handles::Register(this);
    m_widget = new HostWidget(this, child ? ownerWidget : nullptr);
    InitFromXml(root, cx, cy);

    if (!child) {
        Qt::WindowFlags f = Qt::Window | Qt::FramelessWindowHint;
        if (m_toolWindow || !m_appWnd || (exStyle & WS_EX_TOOLWINDOW)) f = Qt::Tool | Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOPMOST) f |= Qt::WindowStaysOnTopHint;
        // Mouse-through also keeps the window manager's frame away: the frame
        // would take the clicks the window lets through.
        if (exStyle & WS_EX_TRANSPARENT) f |= Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint;
        // Never focused, not even by a window manager looking for a window to
        // hand the focus to when another one goes.
        if (exStyle & WS_EX_NOACTIVATE) {
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            f |= Qt::WindowDoesNotAcceptFocus;
        }
        m_widget->setWindowFlags(f);
        // Translucency needs a compositor; without one the window stays opaque.
        if (m_translucent && app->HasCompositor()) m_widget->setAttribute(Qt::WA_TranslucentBackground);
        if (m_alpha < 255) m_widget->setWindowOpacity(m_alpha / 255.0);
        m_widget->setWindowTitle(ToQString(m_title));
        m_widget->winId();
        if (ownerWidget && ownerWidget->window()->windowHandle() && m_widget->windowHandle())
            m_widget->windowHandle()->setTransientParent(ownerWidget->window()->windowHandle());
    }
    int w = cx > 0 ? cx : std::max(0, m_width);
    int h = cy > 0 ? cy : std::max(0, m_height);
    m_widget->setGeometry(x, y, w, h);
    if (m_width < 0 || m_height < 0) RefitToContent();
    UpdateLayout();
    ::SOUI::SendMessage(m_hWnd, WM_CREATE, 0, 0);
    if (m_hWnd && (style & WS_VISIBLE)) m_widget->show();
    if (m_hWnd && (style & WS_DISABLED)) m_widget->setEnabled(false);
    return m_hWnd;
}

void SHostWnd::ApplyHostAttributes(const pugi::xml_node& x) {
    auto* app = SApplication::getSingletonPtr();
    auto attr = [&](const char* n) { return Utf82W(x.attribute(n).value()); };
    m_hostName = attr("name");
    m_trCtx = attr("trCtx");
    if (x.attribute("width")) m_width = ParseInt(attr("width"), 0);
    if (x.attribute("height")) m_height = ParseInt(attr("height"), 0);
    if (x.attribute("size")) {
        auto n = ParseIntList(attr("size"));
        if (n.size() == 2) m_width = n[0], m_height = n[1];
    }
    auto ms = ParseIntList(attr("minsize"));
    if (ms.size() == 2) m_minSize = CSize(ms[0], ms[1]);
    m_resizable = x.attribute("resizable") && ParseBool(attr("resizable"));
    if (x.attribute("margin")) m_resizeMargin = std::max(1, ParseRect4(attr("margin")).left);
    m_translucent = x.attribute("translucent") && ParseBool(attr("translucent"));
    if (x.attribute("alpha")) m_alpha = std::clamp(ParseInt(attr("alpha"), 255), 0, 255);
    m_toolWindow = x.attribute("toolWindow") && ParseBool(attr("toolWindow"));
    m_appWnd = !x.attribute("appWnd") || ParseBool(attr("appWnd"));
    SStringW title = app ? app->ResolveValue(attr("title")) : attr("title");
    m_title = app ? app->tr(title, GetTrCtx()) : title;
}

BOOL SHostWnd::InitFromXml(const pugi::xml_node& xmlRoot, int nWidth, int nHeight) {
    auto* app = SApplication::getSingletonPtr();
    if (xmlRoot) {
        ApplyHostAttributes(xmlRoot);
        // Private definitions stay registered until this window is destroyed.
        if (auto skins = xmlRoot.child("skin")) {
            m_skinPool = std::make_shared<SSkinPool>();
            m_skinPool->LoadSkins(skins);
            app->PushSkinPool(m_skinPool);
        }
        auto style = xmlRoot.child("style");
        auto theme = xmlRoot.child("themeStyle");
        if (style || theme) {
            m_stylePool = std::make_shared<SStylePool>();
            if (style) m_stylePool->LoadStyles(style);
            if (theme) m_stylePool->LoadThemeStyle(theme, L"default");
            app->PushStylePool(m_stylePool);
        }
    }
    m_root = new SWindow();
    m_root->setParent(m_widget);
    m_root->show();
    if (xmlRoot) {
        if (auto r = xmlRoot.child("root")) m_root->InitFromXml(r);
    }
    return TRUE;
}

BOOL SHostWnd::DestroyWindow() { return DestroyHost(false); }

BOOL SHostWnd::DestroyHost(bool widgetDying) {
    if (!m_hWnd || !m_widget || m_widget->m_destroying) return FALSE;
    HWND h = m_hWnd;
    HostWidget* widget = m_widget;
    widget->m_destroying = true;
    ::SOUI::SendMessage(h, WM_DESTROY, 0, 0);
    if (m_root) DestroySubtree(m_root);
    // Child windows die with their parent, after it.
    std::vector<QPointer<HostWidget>> kids;
    for (QWidget* w : widget->findChildren<QWidget*>())  // no meta object: cast by hand
        if (auto* k = dynamic_cast<HostWidget*>(w); k && k->m_host) kids.emplace_back(k);
    for (auto& k : kids)
        if (k && k->m_host) k->m_host->DestroyHost(false);
    handles::Unregister(h);
    m_hWnd = 0;
    for (auto& [kid, qid] : m_timers) widget->killTimer(qid);
    m_timers.clear();
    if (m_timelineTimer) widget->killTimer(m_timelineTimer);
    m_timelineTimer = 0;
    m_timeline.clear();
    if (m_toolTip) m_toolTip->ClearTip();
    m_toolTip = nullptr;
    if (auto* app = SApplication::getSingletonPtr()) {
        app->PopSkinPool(m_skinPool.get());
        app->PopStylePool(m_stylePool.get());
        if (app->GetMainWnd() == h) app->EndRun(0);
    }
    m_skinPool.reset();
    m_stylePool.reset();
    widget->m_host = nullptr;
    widget->setProperty("soui_host", QVariant());
    if (!widgetDying) {
        widget->hide();
        // Never delete a widget from inside its own event handler.
        widget->deleteLater();
    }
    m_widget = nullptr;
    m_root = nullptr;
    OnFinalMessage(h);
    return TRUE;
}

LRESULT SHostWnd::SendMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::SOUI::SendMessage(m_hWnd, msg, wp, lp); }
BOOL SHostWnd::PostMessage(UINT msg, WPARAM wp, LPARAM lp) { return ::SOUI::PostMessage(m_hWnd, msg, wp, lp); }

LRESULT SHostWnd::DispatchMsg(UINT msg, WPARAM wp, LPARAM lp) {
    LRESULT r = 0;
    BOOL old = m_msgHandled;
    m_msgHandled = TRUE;
    HWND h = m_hWnd;
    std::weak_ptr<int> life = m_life;
    BOOL handled = ProcessWindowMessage(h, msg, wp, lp, r);
    if (life.expired()) return r;  // the handler deleted this object
    m_msgHandled = old;
    if (handled) return r;
    return DefWindowProc(msg, wp, lp);
}

LRESULT SHostWnd::DefWindowProc(UINT msg, WPARAM wp, LPARAM) {
    if (!m_widget) return 0;
    switch (msg) {
        case WM_SYSCOMMAND:
            switch (wp & 0xFFF0) {
                case SC_CLOSE: ::SOUI::SendMessage(m_hWnd, WM_CLOSE, 0, 0); break;
                case SC_MINIMIZE: m_widget->showMinimized(); break;
                case SC_MAXIMIZE: m_widget->showMaximized(); break;
                case SC_RESTORE: m_widget->showNormal(); break;
                case SC_MOVE:
                    if (m_widget->windowHandle()) m_widget->windowHandle()->startSystemMove();
                    break;
            }
            return 0;
        case WM_CLOSE: DestroyWindow(); return 0;
    }
    return 0;
}

SWindow* SHostWnd::FindChildByName(const SStringW& name, int depth) const {
    return m_root ? m_root->FindChildByName(name, depth) : nullptr;
}
SWindow* SHostWnd::FindChildByID(int id, int depth) const {
    return m_root ? m_root->FindChildByID(id, depth) : nullptr;
}

BOOL SHostWnd::SetTimer(uintptr_t id, UINT elapse) {
    if (!m_widget) return FALSE;
    KillTimer(id);
    int qid = m_widget->startTimer(int(elapse), elapse <= 20 ? Qt::PreciseTimer : Qt::CoarseTimer);
    if (!qid) return FALSE;
    m_timers[id] = qid;
    return TRUE;
}

BOOL SHostWnd::KillTimer(uintptr_t id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return FALSE;
    if (m_widget) m_widget->killTimer(it->second);
    m_timers.erase(it);
    return TRUE;
}

void SHostWnd::RequestRelayout() {
    if (!m_widget || m_layoutPending) return;
    m_layoutPending = true;
    QPointer<HostWidget> w(m_widget);
    QTimer::singleShot(0, m_widget, [this, w] {
        if (w && w->m_host == this && m_layoutPending) UpdateLayout();
    });
}

void SHostWnd::UpdateLayout() {
    m_layoutPending = false;
    if (!m_widget || !m_root || m_inLayout) return;
    m_inLayout = true;
    if (m_width < 0 || m_height < 0) RefitToContent();
    m_root->Move(CRect(0, 0, m_widget->width(), m_widget->height()));
    m_inLayout = false;
}

void SHostWnd::RefitToContent() {
    if (!m_root || !m_widget) return;
    int w = m_widget->width(), h = m_widget->height();
    CSize d = m_root->GetDesiredSize(m_width < 0 ? -1 : w, m_height < 0 ? -1 : h);
    if (m_width < 0) w = d.cx;
    if (m_height < 0) h = d.cy;
    if (w != m_widget->width() || h != m_widget->height()) {
        m_widget->resize(w, h);
        PushNativeGeometry();
    }
}

void SHostWnd::PushNativeGeometry() {
    // A shown top-level resized alone keeps the position its native window
    // last heard of. Right after a window manager maps it, that may be the
    // position of the manager's frame before it was moved into place (or
    // none at all), and the window would jump there: tell it both.
    QWindow* native = m_widget && m_widget->isWindow() && m_widget->isVisible() ? m_widget->windowHandle() : nullptr;
    if (native && native->geometry() != m_widget->geometry()) native->setGeometry(m_widget->geometry());
}

BOOL SHostWnd::ShowWindow(int cmd) {
    if (!m_widget) return FALSE;
    bool was = m_widget->isVisible();
    // A window made at size 0 is marked outside the window system's range,
    // and the mark outlives a change of its flags (which makes its native
    // window again): shown later at a proper size, Qt would call it visible
    // and never map it. A tip made empty and sized when shown is one.
    if (cmd != SW_HIDE && m_widget->isWindow() && m_widget->testAttribute(Qt::WA_OutsideWSRange) &&
        !m_widget->size().isEmpty())
        m_widget->setAttribute(Qt::WA_OutsideWSRange, false);
    switch (cmd) {
        case SW_HIDE: m_widget->hide(); break;
        case SW_SHOWNOACTIVATE:
        case SW_SHOWNA:
            m_widget->setAttribute(Qt::WA_ShowWithoutActivating);
            m_widget->show();
            break;
        case SW_SHOWMAXIMIZED: m_widget->showMaximized(); break;
        case SW_MINIMIZE:
        case SW_SHOWMINIMIZED: m_widget->showMinimized(); break;
        case SW_RESTORE:
        case SW_SHOWNORMAL: m_widget->showNormal(); break;
        default: m_widget->show(); break;
    }
    return was ? TRUE : FALSE;
}

BOOL SHostWnd::IsWindowVisible() const { return m_widget && m_widget->isVisible(); }
BOOL SHostWnd::IsIconic() const { return m_widget && m_widget->isMinimized(); }
BOOL SHostWnd::IsZoomed() const { return m_widget && m_widget->isMaximized(); }

BOOL SHostWnd::MoveWindow(int x, int y, int w, int h, BOOL) {
    if (!m_widget) return FALSE;
    m_widget->setGeometry(x, y, std::max(0, w), std::max(0, h));
    // A hidden widget gets its resize event only when shown.
    UpdateLayout();
    return TRUE;
}

BOOL SHostWnd::SetWindowPos(HWND after, int x, int y, int cx, int cy, UINT flags) {
    if (!m_widget) return FALSE;
    if (!(flags & SWP_NOZORDER) && !m_widget->parentWidget() && (after == HWND_TOPMOST || after == HWND_NOTOPMOST)) {
        bool top = after == HWND_TOPMOST;
        SetStaysOnTop(top);
        if (top)
            m_exStyle |= WS_EX_TOPMOST;
        else
            m_exStyle &= ~WS_EX_TOPMOST;
    }
    QRect g = m_widget->geometry();
    if (!(flags & SWP_NOMOVE)) g.moveTo(x, y);
    if (!(flags & SWP_NOSIZE)) g.setSize(QSize(std::max(0, cx), std::max(0, cy)));
    if (g != m_widget->geometry()) {
        m_widget->setGeometry(g);
        UpdateLayout();
    }
    if (flags & SWP_SHOWWINDOW) ShowWindow((flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW) m_widget->hide();
    if (!(flags & SWP_NOZORDER) && after == HWND_TOP) m_widget->raise();
    if (!(flags & SWP_NOZORDER) && !m_widget->parentWidget() && (after == HWND_TOP || after == HWND_TOPMOST))
        if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
    return TRUE;
}

CRect SHostWnd::GetWindowRect() const {
    if (!m_widget) return CRect();
    // From the top-level's own geometry: its native window may lag behind
    // (hidden, or the window manager has not confirmed a move yet).
    QWidget* top = m_widget->window();
    QPoint p = top->geometry().topLeft() + (top == m_widget ? QPoint() : m_widget->mapTo(top, QPoint(0, 0)));
    return CRect(p.x(), p.y(), p.x() + m_widget->width(), p.y() + m_widget->height());
}

CRect SHostWnd::GetClientRect() const {
    return m_widget ? CRect(0, 0, m_widget->width(), m_widget->height()) : CRect();
}

void SHostWnd::ClientToScreen(POINT* pt) const {
    if (!m_widget || !pt) return;
    QPoint p = m_widget->mapToGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x(), pt->y = p.y();
}

void SHostWnd::ScreenToClient(POINT* pt) const {
    if (!m_widget || !pt) return;
    QPoint p = m_widget->mapFromGlobal(QPoint(pt->x, pt->y));
    pt->x = p.x(), pt->y = p.y();
}

void SHostWnd::CenterWindow(HWND parent) {
    if (!m_widget || m_widget->parentWidget()) return;
    QRect area;
    auto* ph = dynamic_cast<SHostWnd*>(handles::Lookup(parent));
    if (ph && ph->m_widget && ph->m_widget->isVisible())
        area = ph->m_widget->frameGeometry();
    else if (QScreen* s = QGuiApplication::primaryScreen())
        area = s->availableGeometry();
    if (area.isEmpty()) return;
    m_widget->move(area.center() - QPoint(m_widget->width() / 2, m_widget->height() / 2));
}

void SHostWnd::SetStaysOnTop(bool top) {
    if (!m_widget || m_widget->parentWidget() || bool(m_widget->windowFlags() & Qt::WindowStaysOnTopHint) == top)
        return;
    Qt::WindowFlags f = m_widget->windowFlags();
    f.setFlag(Qt::WindowStaysOnTopHint, top);
    if (QWindow* handle = m_widget->windowHandle()) {
        // Told to the window system directly: changing the widget's flags
        // would make a new native window and lose what draws into the old one.
        m_widget->overrideWindowFlags(f);
        handle->setFlags(f);
    } else {
        m_widget->setWindowFlags(f);
    }
}

void SHostWnd::SetWindowLayer(int layer) {
    m_layer = layer;
    if (m_widget && m_widget->isVisible())
        if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
}

void SHostWnd::SetWindowText(const SStringW& text) {
    m_title = text;
    if (m_widget) m_widget->setWindowTitle(ToQString(text));
}
SStringW SHostWnd::GetWindowText() const { return m_title; }

BOOL SHostWnd::EnableWindow(BOOL enable) {
    if (!m_widget) return FALSE;
    bool was = !m_widget->isEnabled();
    m_widget->setEnabled(enable != FALSE);
    return was ? TRUE : FALSE;
}
BOOL SHostWnd::IsWindowEnabled() const { return m_widget && m_widget->isEnabled(); }

void SHostWnd::SetForegroundWindow() {
    if (!m_widget) return;
    m_widget->raise();
    m_widget->activateWindow();
    if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
}

DWORD SHostWnd::GetStyle() const {
    DWORD s = m_style;
    if (m_widget && m_widget->isMaximized()) s |= WS_MAXIMIZE;
    if (m_widget && m_widget->isVisible()) s |= WS_VISIBLE;
    if (m_resizable) s |= WS_THICKFRAME | WS_MAXIMIZEBOX;
    return s;
}

DWORD SHostWnd::GetExStyle() const {
    DWORD s = m_exStyle;
    if (m_translucent) s |= WS_EX_LAYERED;
    return s;
}

void SHostWnd::ModifyExStyle(DWORD remove, DWORD add) {
    DWORD nw = (m_exStyle & ~remove) | add;
    if (m_widget && !m_widget->parentWidget() && ((nw ^ m_exStyle) & WS_EX_TRANSPARENT)) {
        bool vis = m_widget->isVisible();
        Qt::WindowFlags f = m_widget->windowFlags();
        f.setFlag(Qt::WindowTransparentForInput, (nw & WS_EX_TRANSPARENT) != 0);
        f.setFlag(Qt::X11BypassWindowManagerHint, (nw & WS_EX_TRANSPARENT) != 0);
        m_widget->setWindowFlags(f);
        if (vis) m_widget->show();
    }
    bool topChanged = ((nw ^ m_exStyle) & WS_EX_TOPMOST) != 0;
    m_exStyle = nw;
    if (topChanged)
        SetWindowPos((nw & WS_EX_TOPMOST) ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void SHostWnd::SetWindowAlpha(BYTE alpha) {
    m_alpha = alpha;
    if (m_widget) m_widget->setWindowOpacity(alpha / 255.0);
}

void SHostWnd::AnimateHostWindow(DWORD ms, DWORD) {
    if (!m_widget) return;
    auto* app = SApplication::getSingletonPtr();
    if (!app || !app->HasCompositor() || ms == 0) {
        m_widget->show();
        return;
    }
    m_widget->setWindowOpacity(0);
    m_widget->show();
    auto* anim = new QPropertyAnimation(m_widget, "windowOpacity", m_widget);
    anim->setDuration(int(ms));
    anim->setStartValue(0.0);
    anim->setEndValue(m_alpha / 255.0);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
}

void SHostWnd::BeginCaptionMove(const QPoint& gp) {
    if (!m_widget || m_widget->parentWidget() || m_widget->isMaximized()) return;
    if (!m_moveStart) m_moveStart = new QPoint();
    *m_moveStart = gp;
    m_moveStartRect = GetWindowRect();
    m_moving = true;
}

void SHostWnd::CaptionMoveTo(const QPoint& gp) {
    if (!m_moving || !m_widget) return;
    QPoint d = gp - *m_moveStart;
    RECT rc = m_moveStartRect;
    rc.left += d.x(), rc.right += d.x(), rc.top += d.y(), rc.bottom += d.y();
    // The host may change the proposed rectangle (clamping, moving a crop).
    DispatchMsg(WM_MOVING, 0, reinterpret_cast<LPARAM>(&rc));
    if (m_widget) m_widget->move(rc.left, rc.top);
}

void SHostWnd::EndCaptionMove() { m_moving = false; }

void SHostWnd::SetToolTip(IToolTip* tip) {
    if (m_toolTip && m_toolTip != tip) m_toolTip->ClearTip();
    m_toolTip = tip;
    m_tipSwnd = 0;
}

void SHostWnd::UpdateTipElement(SWindow* under) {
    // The nearest element with a tip, up from the one under the mouse.
    SWindow* el = under;
    while (el && el->GetToolTipText().empty()) el = el->GetParent();
    SWND id = el ? el->GetSwnd() : 0;
    if (id == m_tipSwnd || !m_toolTip) return;
    m_tipSwnd = id;
    if (el)
        m_toolTip->SetTip(TIPID{id, 0}, el->GetWindowRect(), el->GetToolTipText(), GetScale());
    else
        m_toolTip->ClearTip();
}

void SHostWnd::OnElementTipChanged(SWindow* w) {
    if (!m_toolTip || !w || w->GetSwnd() != m_tipSwnd) return;
    if (w->GetToolTipText().empty()) {
        m_tipSwnd = 0;
        m_toolTip->ClearTip();
    } else {
        m_toolTip->SetTip(TIPID{w->GetSwnd(), 0}, w->GetWindowRect(), w->GetToolTipText(), GetScale());
    }
}

void SHostWnd::RegisterTimelineHandler(ITimelineHandler* h) {
    if (!h || std::find(m_timeline.begin(), m_timeline.end(), h) != m_timeline.end()) return;
    m_timeline.push_back(h);
    if (!m_timelineTimer && m_widget) m_timelineTimer = m_widget->startTimer(10, Qt::PreciseTimer);
}

void SHostWnd::UnregisterTimelineHandler(ITimelineHandler* h) {
    m_timeline.erase(std::remove(m_timeline.begin(), m_timeline.end(), h), m_timeline.end());
    if (m_timeline.empty() && m_timelineTimer) {
        if (m_widget) m_widget->killTimer(m_timelineTimer);
        m_timelineTimer = 0;
    }
}

void SHostWnd::RegisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target) {
    if (!acc.IsValid() || !target) return;
    for (auto& e : m_accels)
        if (e.first == acc && e.second == target) return;
    m_accels.emplace_back(acc, target);
}

void SHostWnd::UnregisterAccelerator(const SAccelerator& acc, IAcceleratorTarget* target) {
    for (auto it = m_accels.begin(); it != m_accels.end(); ++it)
        if (it->first == acc && it->second == target) {
            m_accels.erase(it);
            return;
        }
}

bool SHostWnd::ProcessAccelerator(const SAccelerator& acc) {
    auto list = m_accels;  // a target may close the window
    for (auto& [a, t] : list)
        if (a == acc && t->OnAcceleratorPressed(acc)) return true;
    return false;
}

QWidget* SHostWnd::GetHostWidget() const { return m_widget; }

uintptr_t SHostWnd::GetNativeWindowId() const { return m_widget ? uintptr_t(m_widget->winId()) : 0; }

BOOL SHostWnd::HandleEvent(EventArgs* e) {
    if (OnEvent(e)) return TRUE;
    return OnDefaultEvent(e);
}
}  // namespace SOUI
