#include "uikit/SCtrlEditEx.h"

#include "platform/soui/SAttr.h"

#include <QFocusEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace SOUI {

SCtrlEditEx::SCtrlEditEx() {
    EnsureEditor();
    WatchEditor();
}

SCtrlEditEx::~SCtrlEditEx() { OnDestroy(); }

void SCtrlEditEx::OnDestroy() {
    if (m_filtering)
        if (auto* app = SApplication::getSingletonPtr()) app->RemoveMessageFilter(this);
    m_filtering = false;
    if (m_accelRegistered)
        if (SHostWnd* host = GetContainer()) host->UnregisterAccelerator(m_accel, this);
    m_accelRegistered = false;
}

void SCtrlEditEx::WatchEditor() {
    QObject* e = Editor();
    if (e == m_watched) return;
    if (m_watched) m_watched->removeEventFilter(this);
    m_watched = e;
    if (e) e->installEventFilter(this);
}

HRESULT SCtrlEditEx::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    if (EqualNoCase(name.c_str(), L"accel")) {
        SetAccel(value);
        return S_FALSE;
    }
    HRESULT hr = SEdit::SetAttribute(name, value, bLoading);
    WatchEditor();
    if (name == L"colorText" || name == L"colorTextDisable") ApplyStateColors();
    return hr;
}

void SCtrlEditEx::SetAccel(const SStringW& text) {
    SHostWnd* host = GetContainer();
    if (m_accelRegistered && host) host->UnregisterAccelerator(m_accel, this);
    m_accelRegistered = false;
    m_accel = SAccelerator::Parse(text);
    if (m_editing && m_accel.IsValid() && host) {
        host->RegisterAccelerator(m_accel, this);
        m_accelRegistered = true;
    }
}

void SCtrlEditEx::SetEditState(bool editing) {
    m_editing = editing;
    SetCheck(editing);
    if (auto* app = SApplication::getSingletonPtr()) {
        if (editing && !m_filtering) app->AddMessageFilter(this);
        if (!editing && m_filtering) app->RemoveMessageFilter(this);
        m_filtering = editing;
    }
    SEvtEditStateChanged e(this);
    e.bEditing = editing;
    FireEvent(e);
    if (m_accel.IsValid())
        if (SHostWnd* host = GetContainer()) {
            if (editing && !m_accelRegistered) host->RegisterAccelerator(m_accel, this), m_accelRegistered = true;
            if (!editing && m_accelRegistered) host->UnregisterAccelerator(m_accel, this), m_accelRegistered = false;
        }
}

void SCtrlEditEx::GiveUpFocus() {
    if (QWidget* e = Editor()) e->clearFocus();
    clearFocus();
}

bool SCtrlEditEx::eventFilter(QObject* obj, QEvent* e) {
    if (obj == m_watched) {
        // Popping up a menu of the field (its context menu) is no end of editing.
        if (e->type() == QEvent::FocusIn && !m_editing) SetEditState(true);
        if (e->type() == QEvent::FocusOut && m_editing &&
            static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason)
            SetEditState(false);
    }
    return SEdit::eventFilter(obj, e);
}

BOOL SCtrlEditEx::FilterMessage(MSG* msg) {
    if (msg->message != WM_LBUTTONDOWN || !m_editing) return FALSE;
    QPoint tl = mapToGlobal(QPoint(0, 0));
    CRect mine(tl.x(), tl.y(), tl.x() + width(), tl.y() + height());
    if (!mine.PtInRect(msg->pt)) GiveUpFocus();
    return FALSE;
}

bool SCtrlEditEx::OnAcceleratorPressed(const SAccelerator&) {
    if (m_editing) GiveUpFocus();
    return true;
}

void SCtrlEditEx::ApplyStateColors() {
    QWidget* ed = Editor();
    if (!ed) return;
    QPalette pal = ed->palette();
    COLORREF text = isEnabled() ? m_style.colorText : m_style.colorTextDisable;
    if (text != CR_INVALID) pal.setColor(QPalette::Text, KitColorToQColor(text));
    if (m_cueColor != CR_INVALID) {
        QColor cue = KitColorToQColor(m_cueColor);
        // A disabled field's cue text fades.
        if (!isEnabled()) cue.setAlpha(int(cue.alpha() * 0.7));
        pal.setColor(QPalette::PlaceholderText, cue);
    }
    ed->setPalette(pal);
}

void SCtrlEditEx::changeEvent(QEvent* e) {
    SEdit::changeEvent(e);
    if (e->type() == QEvent::EnabledChange) ApplyStateColors();
}

}  // namespace SOUI
