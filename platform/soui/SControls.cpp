#include "platform/soui/SControls.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SAnimate.h"
#include "platform/soui/SGifPlayer.h"
#include "platform/soui/SComboBox.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/SHeader.h"
#include "platform/soui/SHotKey.h"
#include "platform/soui/SScrollView.h"
#include "platform/soui/SSlider.h"
#include "platform/soui/STabCtrl.h"

#include <QMouseEvent>
#include <QPainter>

namespace SOUI {

void SCaption::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton) {
        if (SHostWnd* h = GetContainer()) {
            h->BeginCaptionMove(e->globalPosition().toPoint());
            m_dragging = true;
        }
    }
    e->accept();
}

void SCaption::mouseMoveEvent(QMouseEvent* e) {
    if (m_dragging && (e->buttons() & Qt::LeftButton))
        if (SHostWnd* h = GetContainer()) h->CaptionMoveTo(e->globalPosition().toPoint());
    e->accept();
}

void SCaption::mouseReleaseEvent(QMouseEvent* e) {
    if (m_dragging && e->button() == Qt::LeftButton) {
        m_dragging = false;
        if (SHostWnd* h = GetContainer()) h->EndCaptionMove();
    }
    e->accept();
}

void SCaption::mouseDoubleClickEvent(QMouseEvent* e) {
    SHostWnd* h = GetContainer();
    if (e->button() == Qt::LeftButton && h && h->IsResizable())
        h->SendMessage(WM_SYSCOMMAND, h->IsZoomed() ? SC_RESTORE : SC_MAXIMIZE, 0);
    e->accept();
}

SStatic::SStatic() {
    m_msgTransparent = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SLink::SLink() {
    m_msgTransparent = false;
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    m_style.cursor = L"hand";
    ApplyCursor();
}

void SLink::DrawText(QPainter& p, const QRect& rc) {
    if (!m_hover) return SWindow::DrawText(p, rc);
    SStringW saved = m_style.font;
    m_style.font = saved.empty() ? SStringW(L"underline:1") : saved + L",underline:1";
    SWindow::DrawText(p, rc);
    m_style.font = saved;
}

SButton::SButton() {
    m_style.align = 1;
    // Reached with Tab; a click leaves the keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
}

HRESULT SButton::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"accel") {
        SHostWnd* host = GetContainer();
        if (host && !m_accel.empty()) host->UnregisterAccelerator(SAccelerator::Parse(m_accel), this);
        m_accel = value;
        if (host) host->RegisterAccelerator(SAccelerator::Parse(m_accel), this);
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

bool SButton::OnAcceleratorPressed(const SAccelerator&) {
    if (!IsVisible(TRUE) || !isEnabled()) return false;
    FireCommand();
    return true;
}

void SButton::OnDestroy() {
    if (SHostWnd* host = GetContainer())
        if (!m_accel.empty()) host->UnregisterAccelerator(SAccelerator::Parse(m_accel), this);
}

void SButton::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (m_skin) {
        DrawSkin(p, rect(), GetState());
    } else if (m_style.colorBkgnd == CR_INVALID) {
        // No skin: a plain framed button, darker when pushed or checked.
        int st = GetState();
        QColor fill = st == 3                ? QColor(0xee, 0xee, 0xee)
                      : (st == 2 || st >= 4) ? QColor(0xd0, 0xd0, 0xd0)
                      : st == 1              ? QColor(0xf4, 0xf4, 0xf4)
                                             : QColor(0xfa, 0xfa, 0xfa);
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0xc8, 0xc8, 0xc8));
        p.setBrush(fill);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        p.restore();
    }
    if (!m_strText.empty()) DrawText(p, ContentRect());
}

SImageButton::SImageButton() { m_style.align = 0; }

SImageWnd::SImageWnd() {
    m_msgTransparent = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SIconWnd::SIconWnd() {
    m_msgTransparent = true;
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

HRESULT SIconWnd::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"src") {
        // "NAME:size" of an ICON resource, or "ICON:NAME:size".
        SStringW v = value;
        if (v.Left(5).CompareNoCase(L"ICON:") == 0) v = v.Mid(5);
        int c = v.ReverseFind(L':');
        SStringW icon = c > 0 ? v.Left(c) : v;
        int size = c > 0 ? ParseInt(v.Mid(c + 1), 0) : 0;
        auto* app = SApplication::getSingletonPtr();
        m_icon = app ? app->LoadImage(L"ICON:" + icon) : QImage();
        if (!m_icon.isNull() && size > 0)
            m_icon = m_icon.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!bLoading) RequestRelayout(), update();
        return S_OK;
    }
    return SWindow::SetAttribute(name, value, bLoading);
}

void SIconWnd::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    if (m_icon.isNull()) return;
    QRect r(QPoint(0, 0), m_icon.size());
    r.moveCenter(rect().center());
    p.drawImage(r, m_icon);
}

CSize SIconWnd::MeasureContent(int, int) { return CSize(m_icon.width(), m_icon.height()); }

SCheckBox::SCheckBox() {
    m_style.cursor = L"hand";
    ApplyCursor();
    setFocusPolicy(Qt::TabFocus);
}

QRect SCheckBox::BoxRect() const {
    CSize s = m_skin ? m_skin->GetSkinSize() : CSize(14, 14);
    if (s.cx <= 0 || s.cy <= 0) s = CSize(14, 14);
    return QRect(0, (height() - s.cy) / 2, s.cx, s.cy);
}

void SCheckBox::OnClick() {
    SetCheck(!m_checked);
    FireCommand();
}

void SCheckBox::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    QRect box = BoxRect();
    if (m_skin) {
        int st = isEnabled() ? (m_pushed ? 2 : m_hover ? 1 : 0) : 3;
        if (m_checked) st += m_skin->GetStates() >= 8 ? 4 : 0;
        m_skin->Draw(p, box, st);
    } else {
        p.save();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QColor(0x88, 0x88, 0x88));
        p.setBrush(Qt::white);
        bool radio = IsClass(L"radio");
        QRectF b = QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5);
        radio ? p.drawEllipse(b) : p.drawRect(b);
        if (m_checked) {
            p.setBrush(QColor(0xff, 0x6a, 0x00));
            p.setPen(Qt::NoPen);
            QRectF in = b.adjusted(3, 3, -3, -3);
            radio ? p.drawEllipse(in) : p.drawRect(in);
        }
        p.restore();
    }
    if (!m_strText.empty()) DrawText(p, QRect(box.right() + 5, 0, width() - box.right() - 5, height()));
}

CSize SCheckBox::MeasureContent(int, int) {
    QRect box = BoxRect();
    CSize t = MeasureText(m_strText);
    return CSize(box.width() + (m_strText.empty() ? 0 : 5 + t.cx), std::max(box.height(), t.cy));
}

SRadioBox::SRadioBox() = default;

void SRadioBox::OnClick() {
    if (SWindow* parent = GetParent())
        for (SWindow* sib : parent->GetChildren())
            if (sib != this && sib->IsClass(L"radio")) sib->SetCheck(FALSE);
    SetCheck(TRUE);
    FireCommand();
}

HRESULT SRealWnd::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (name == L"wndclass")
        m_wndClass = value;
    else if (name == L"wndname")
        m_wndName = value;
    else if (name == L"style" || name == L"exstyle" || name == L"init")
        return S_OK;
    else
        return SWindow::SetAttribute(name, value, bLoading);
    return S_OK;
}

void SRealWnd::OnInitFinished(const pugi::xml_node&) {
    auto* app = SApplication::getSingletonPtr();
    IRealWndHandler* h = app ? app->GetRealWndHandler() : nullptr;
    if (!h) return;
    m_realHwnd = h->OnRealWndCreate(this);
    if (auto* child = dynamic_cast<SHostWnd*>(handles::Lookup(m_realHwnd))) {
        if (QWidget* w = child->GetHostWidget()) {
            // The hosted window is drawn by others (libobs): it needs its own X window.
            w->setAttribute(Qt::WA_NativeWindow);
            w->setParent(this);
            w->show();
        }
    }
    h->OnRealWndInit(this);
    KeepChildInPlace();
}

void SRealWnd::KeepChildInPlace() {
    auto* app = SApplication::getSingletonPtr();
    IRealWndHandler* h = app ? app->GetRealWndHandler() : nullptr;
    if (h && h->OnRealWndSize(this)) return;
    if (auto* child = dynamic_cast<SHostWnd*>(handles::Lookup(m_realHwnd)))
        if (QWidget* w = child->GetHostWidget()) w->setGeometry(0, 0, width(), height());
}

void SRealWnd::resizeEvent(QResizeEvent*) { KeepChildInPlace(); }

void SRealWnd::OnDestroy() {
    auto* app = SApplication::getSingletonPtr();
    if (IRealWndHandler* h = app ? app->GetRealWndHandler() : nullptr) h->OnRealWndDestroy(this);
    m_realHwnd = 0;
}

void RegisterKitControls(SApplication& app) {
    app.RegisterWindowClass<SWindow>();
    app.RegisterWindowClass<SCaption>();
    app.RegisterWindowClass<SStatic>();
    app.RegisterWindowClass<SLink>();
    app.RegisterWindowClass<SButton>();
    app.RegisterWindowClass<SImageButton>();
    app.RegisterWindowClass<SImageWnd>();
    app.RegisterWindowClass<SIconWnd>();
    app.RegisterWindowClass<SCheckBox>();
    app.RegisterWindowClass<SRadioBox>();
    app.RegisterWindowClass<SRealWnd>();
    app.RegisterWindowClass<STabCtrl>();
    app.RegisterWindowClass<STabPage>();
    app.RegisterWindowClass<SEdit>();
    app.RegisterWindowClass<SProgress>();
    app.RegisterWindowClass<SSliderBar>();
    app.RegisterWindowClass<SAnimateImgWnd>();
    app.RegisterWindowClass<SGifPlayer>();
    app.RegisterWindowClass<SHotKeyCtrl>();
    app.RegisterWindowClass<SScrollView>();
    app.RegisterWindowClass<SComboBox>();
    app.RegisterWindowClass<SHeaderCtrl>();
}

}  // namespace SOUI
