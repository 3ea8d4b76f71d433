#pragma once
// Text entry: a single-line field (or a multi-line one) inside a kit element.
// Change notifications (notifyChange="1") raise 16000 with EN_CHANGE.
#include "platform/soui/SWindow.h"

class QLineEdit;
class QPlainTextEdit;

namespace SOUI {

enum : int { EN_CHANGE = 0x0300 };

class EventRENotify : public TplEventArgs<EVT_RE_NOTIFY> {
public:
    using TplEventArgs::TplEventArgs;
    int iNotify = 0;
};

class SEdit : public SWindow {
    SOUI_CLASS_NAME(SEdit, SWindow, L"edit")
public:
    SEdit();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    SStringW GetWindowText(BOOL bRawText = FALSE) const override;
    void SetWindowText(const SStringW& text) override;
    // Selects [start, end); -1 as end means to the end; (-1, -1) puts the
    // caret at the end without a selection.
    void SetSel(int start, int end);
    // The selected range [start, end); both the caret's position without one.
    void GetSel(int& start, int& end) const;
    // The editor or something inside it has the keyboard focus.
    BOOL HasEditFocus() const;
    BOOL IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(BOOL ro);
    CSize GetDesiredSize(int wHint = -1, int hHint = -1) override;

protected:
    void OnPaint(QPainter& p) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;
    void EnsureEditor();
    void ApplyLook();
    void ApplyLineLimits();
    void OnTextChanged();
    QWidget* Editor() const;

    QLineEdit* m_line = nullptr;
    QPlainTextEdit* m_multi = nullptr;
    SStringW m_cue;
    COLORREF m_cueColor = CR_INVALID;
    bool m_readOnly = false, m_number = false, m_notify = false, m_autoFit = false;
    int m_maxLen = 0, m_maxWidth = 600;
    bool m_settingText = false;
};

}  // namespace SOUI
