#include "common/kit/KitAdapters.h"

#include "platform/soui/SComboBox.h"
#include "platform/soui/SEdit.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SListViewItemLocator.h"
#include "platform/soui/SPanel.h"
#include "platform/soui/SMessage.h"
#include "platform/soui/SWindow.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QString>

#include <algorithm>

bool CKitWndMessagePort::PostWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam) {
    return SOUI::PostMessage(wnd, msg, wParam, lParam) != FALSE;
}

bool CKitWndMessagePort::SendWndMessage(WndHandle wnd, unsigned msg, uintptr_t wParam, intptr_t lParam,
                                        intptr_t* result) {
    // The kit answers 0 for a dead handle, which a live window may answer
    // too: ask first.
    if (!SOUI::IsWindow(wnd)) return false;
    intptr_t r = SOUI::SendMessage(wnd, msg, wParam, lParam);
    if (result) *result = r;
    return true;
}

bool CKitWndMessagePort::IsWndAlive(WndHandle wnd) { return SOUI::IsWindow(wnd) != FALSE; }

void InstallKitWndMessagePort() {
    static CKitWndMessagePort port;
    SetWndMessagePort(&port);
}

namespace {
constexpr unsigned kDtCenter = 0x1, kDtRight = 0x2, kDtVCenter = 0x4, kDtBottom = 0x8;
constexpr unsigned kDtEndEllipsis = 0x8000;

QString ToQ(const std::wstring& s) { return QString::fromWCharArray(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

bool CSWindowTextFit::CanMeasure() { return m_wnd && QGuiApplication::instance(); }

SysSize CSWindowTextFit::MeasureRun(const std::wstring& text) {
    if (!CanMeasure()) return {};
    QFontMetrics fm(m_wnd->GetFont());
    return {fm.horizontalAdvance(ToQ(text)), fm.height()};
}

SysRect CSWindowTextFit::GetTextRect() {
    if (!m_wnd) return {};
    SOUI::CRect rc = m_wnd->GetClientRect();
    const SOUI::CRect& pad = m_wnd->GetStyle().padding;
    return {rc.left + pad.left, rc.top + pad.top, rc.right - pad.right, rc.bottom - pad.bottom};
}

unsigned CSWindowTextFit::GetTextAlign() {
    if (!m_wnd) return 0;
    const SOUI::SwndStyle& st = m_wnd->GetStyle();
    unsigned flags = st.align == 1 ? kDtCenter : st.align == 2 ? kDtRight : 0;
    flags |= st.valign == 1 ? kDtVCenter : st.valign == 2 ? kDtBottom : 0;
    flags |= (st.multiLines || st.wordWrap) ? DT_WORDBREAK : DT_SINGLELINE;
    if (st.dotted) flags |= kDtEndEllipsis;
    return flags;
}

SysRect CSWindowTextFit::CalcTextRect(const std::wstring& text, const SysRect& rc, unsigned flags) {
    if (!CanMeasure()) return {rc.left, rc.top, rc.left, rc.top};
    // The element draws its text inside its insets; the rectangle it needs
    // holds them too.
    const SOUI::CRect& inset = m_wnd->GetStyle().inset;
    const int extraW = inset.left + inset.right, extraH = inset.top + inset.bottom;
    QFontMetrics fm(m_wnd->GetFont());
    QRect need;
    if ((flags & DT_WORDBREAK) && !(flags & DT_SINGLELINE)) {
        const int width = std::max(1, rc.Width() - extraW);
        need = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, ToQ(text));
    } else {
        need = QRect(QPoint(0, 0), fm.size(Qt::TextSingleLine, ToQ(text)));
    }
    return {rc.left, rc.top, rc.left + need.width() + extraW, rc.top + need.height() + extraH};
}

bool SOUI::SelectComboItemByText(SComboBox* combo, const std::wstring& text) {
    if (!combo) return false;
    for (int i = 0; i < combo->GetCount(); ++i) {
        if (combo->GetLBText(i) == text) return combo->SetCurSel(i) != FALSE;
    }
    return false;
}

namespace SOUI {

bool EnsureListItemVisible(SPanel* list, int item, bool vertical, bool alignTop) {
    auto* host = dynamic_cast<IItemLocatorHost*>(list);
    if (!host || item < 0) return false;
    const SListViewItemLocator* loc = host->GetItemLocator();
    if (!loc) return false;
    CRect area = host->GetListRect();
    int extent = vertical ? area.Height() : area.Width();
    int pos = loc->Item2Position(item), size = loc->GetItemHeight(item);
    int scroll = list->GetScrollPos(TRUE);
    if (extent + scroll >= pos + size && pos >= scroll) return true;
    int target = alignTop ? pos : std::max(0, pos + size + loc->GetDividerSize() - extent);
    list->OnScroll(TRUE, SB_THUMBPOSITION, target);
    list->update();
    return true;
}

void SetEditTextKeepSelection(SEdit* edit, const std::wstring& text) {
    if (!edit) return;
    int start = 0, end = 0;
    edit->GetSel(start, end);
    edit->SetWindowText(text);
    edit->SetToolTipText(text);
    if (!edit->HasEditFocus()) return;
    if (start == 0 && end == 0 && !text.empty()) end = int(text.size());
    edit->SetSel(start, end);
}

}  // namespace SOUI

SOUI::BOOL SOUI::RegisterDropTargetTree(SWindow* wnd, IDropTarget* target) {
    if (!wnd) return FALSE;
    for (SWindow* child : wnd->GetChildren()) RegisterDropTargetTree(child, target);
    SHostWnd* host = wnd->GetContainer();
    return host ? host->RegisterDragDrop(wnd->GetSwnd(), target) : FALSE;
}
