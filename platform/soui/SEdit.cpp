#include "platform/soui/SEdit.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QTextDocument>

namespace SOUI {

SEdit::SEdit() {
    m_style.cursor = L"ibeam";
    setFocusPolicy(Qt::StrongFocus);
}

QWidget* SEdit::Editor() const {
    if (m_line) return m_line;
    return m_multi;
}

void SEdit::EnsureEditor() {
    if (Editor()) return;
    if (m_style.multiLines) {
        m_multi = new QPlainTextEdit(this);
        m_multi->setFrameShape(QFrame::NoFrame);
        m_multi->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QObject::connect(m_multi, &QPlainTextEdit::textChanged, m_multi, [this] { OnTextChanged(); });
    } else {
        m_line = new QLineEdit(this);
        m_line->setFrame(false);
        QObject::connect(m_line, &QLineEdit::textChanged, m_line, [this] { OnTextChanged(); });
    }
    setFocusProxy(Editor());
    Editor()->show();
    ApplyLook();
}

void SEdit::ApplyLook() {
    QWidget* e = Editor();
    if (!e) return;
    e->setFont(GetFont());
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    if (m_style.colorText != CR_INVALID) pal.setColor(QPalette::Text, KitColorToQColor(m_style.colorText));
    if (m_cueColor != CR_INVALID) pal.setColor(QPalette::PlaceholderText, KitColorToQColor(m_cueColor));
    e->setPalette(pal);
    e->setAutoFillBackground(false);
    if (m_line) {
        m_line->setPlaceholderText(ToQString(m_cue));
        m_line->setReadOnly(m_readOnly);
        ApplyLineLimits();
        m_line->setAlignment((m_style.align == 1   ? Qt::AlignHCenter
                              : m_style.align == 2 ? Qt::AlignRight
                                                   : Qt::AlignLeft) |
                             Qt::AlignVCenter);
    } else if (m_multi) {
        m_multi->setPlaceholderText(ToQString(m_cue));
        m_multi->setReadOnly(m_readOnly);
    }
    QRect cr =
        ContentRect().adjusted(m_style.inset.left, m_style.inset.top, -m_style.inset.right, -m_style.inset.bottom);
    e->setGeometry(cr);
}

// Only what changed: QLineEdit sets its text again on a new length limit or
// validator, which drops the selection and moves the caret, and a look is
// applied again on every resize and attribute while the user types.
void SEdit::ApplyLineLimits() {
    const int maxLen = m_maxLen > 0 ? m_maxLen : 32767;
    if (m_line->maxLength() != maxLen) m_line->setMaxLength(maxLen);
    if (m_number != (m_line->validator() != nullptr))
        m_line->setValidator(m_number ? new QRegularExpressionValidator(QRegularExpression("[0-9]*"), m_line)
                                      : nullptr);
}

HRESULT SEdit::SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading) {
    HRESULT hr = S_OK;
    if (name == L"cueText")
        m_cue = tr(value);
    else if (name == L"cueColor")
        m_cueColor = ParseColor(value).value_or(CR_INVALID);
    else if (name == L"readOnly")
        m_readOnly = ParseBool(value);
    else if (name == L"number")
        m_number = ParseBool(value);
    else if (name == L"maxBuf")
        m_maxLen = ParseInt(value, 0);
    else if (name == L"notifyChange")
        m_notify = ParseBool(value);
    else if (name == L"autoFitSize")
        m_autoFit = ParseBool(value);
    else if (name == L"maxWidth")
        m_maxWidth = ParseInt(value, 600);
    else if (name == L"text") {
        SetWindowText(tr(value));
    } else {
        hr = SWindow::SetAttribute(name, value, bLoading);
        if (name == L"multiLines" && (m_line || m_multi)) {
            // The kind of field changes: rebuild it with the current text.
            SStringW t = GetWindowText();
            delete m_line;
            delete m_multi;
            m_line = nullptr;
            m_multi = nullptr;
            EnsureEditor();
            SetWindowText(t);
        }
    }
    EnsureEditor();
    ApplyLook();
    if (!bLoading) RequestRelayout();
    return hr;
}

SStringW SEdit::GetWindowText(BOOL) const {
    if (m_line) return ToWString(m_line->text());
    if (m_multi) return ToWString(m_multi->toPlainText());
    return m_strText;
}

void SEdit::SetWindowText(const SStringW& text) {
    EnsureEditor();
    m_strText = text;
    if (m_line)
        m_line->setText(ToQString(text));
    else if (m_multi)
        m_multi->setPlainText(ToQString(text));
    RequestRelayout();
}

void SEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    if (m_line) {
        start = m_line->hasSelectedText() ? m_line->selectionStart() : m_line->cursorPosition();
        end = m_line->hasSelectedText() ? m_line->selectionEnd() : start;
    } else if (m_multi) {
        QTextCursor c = m_multi->textCursor();
        start = c.selectionStart(), end = c.selectionEnd();
    }
}

BOOL SEdit::HasEditFocus() const {
    QWidget* f = QApplication::focusWidget();
    return f && (f == this || isAncestorOf(f));
}

void SEdit::SetSel(int start, int end) {
    EnsureEditor();
    if (m_line) {
        int len = int(m_line->text().size());
        if (start < 0) {
            m_line->setCursorPosition(len);
            return;
        }
        int e = end < 0 ? len : std::min(end, len);
        m_line->setSelection(std::min(start, len), e - std::min(start, len));
    } else if (m_multi) {
        QTextCursor c = m_multi->textCursor();
        int len = m_multi->document()->characterCount() - 1;
        if (start < 0) {
            c.setPosition(len);
        } else {
            c.setPosition(std::min(start, len));
            c.setPosition(end < 0 ? len : std::min(end, len), QTextCursor::KeepAnchor);
        }
        m_multi->setTextCursor(c);
    }
}

void SEdit::SetReadOnly(BOOL ro) {
    m_readOnly = ro != FALSE;
    ApplyLook();
}

CSize SEdit::GetDesiredSize(int wHint, int hHint) {
    if (!m_autoFit) return SWindow::GetDesiredSize(wHint, hHint);
    // Fit the text, wrapping at maxWidth.
    int padW = m_style.padding.left + m_style.padding.right + m_style.inset.left + m_style.inset.right +
               m_style.margin.left + m_style.margin.right;
    int padH = m_style.padding.top + m_style.padding.bottom + m_style.inset.top + m_style.inset.bottom +
               m_style.margin.top + m_style.margin.bottom;
    SwndStyle saved = m_style;
    m_style.wordWrap = true;
    // 8: room for the field's own margins around the text.
    CSize t = MeasureText(GetWindowText(), std::max(1, m_maxWidth - padW - 8));
    m_style = saved;
    return CSize(std::min(int(t.cx) + padW + 8, std::max(m_maxWidth, padW + 9)), t.cy + padH + 8);
}

void SEdit::OnPaint(QPainter& p) {
    DrawBkgnd(p);
    DrawSkin(p, rect(), GetState());
}

void SEdit::resizeEvent(QResizeEvent*) { ApplyLook(); }

void SEdit::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange) ApplyLook();
    SWindow::changeEvent(e);
}

void SEdit::OnTextChanged() {
    m_strText = GetWindowText();
    if (!m_notify) return;
    EventRENotify evt(this);
    evt.iNotify = EN_CHANGE;
    FireEvent(evt);
}

}  // namespace SOUI
