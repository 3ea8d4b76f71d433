#include "uikit/SMcAdapterBaseEx.h"

#include <algorithm>

namespace SOUI {

SMcAdapterBaseEx::~SMcAdapterBaseEx() { m_sel.clear(); }

void SMcAdapterBaseEx::SelectSpan(int start, int end) {
    m_sel.clear();
    int step = end >= start ? 1 : -1;
    for (int i = start;; i += step) {
        m_sel.push_back(i);
        if (i == end) break;
    }
}

void SMcAdapterBaseEx::ToggleSel(int iItem) {
    auto it = std::find(m_sel.begin(), m_sel.end(), iItem);
    if (it != m_sel.end())
        m_sel.erase(it);
    else
        m_sel.push_back(iItem);
}

void SMcAdapterBaseEx::SelectRangeFromLast(int iItem) {
    if (m_sel.empty()) return;
    SelectSpan(m_sel.back(), iItem);
    notifyDataSetInvalidated();
}

void SMcAdapterBaseEx::SetSingleSel(int iItem) {
    m_sel.assign(1, iItem);
    notifyDataSetInvalidated();
}

bool SMcAdapterBaseEx::IsSelected(int iItem) const {
    return std::find(m_sel.begin(), m_sel.end(), iItem) != m_sel.end();
}

void SMcAdapterBaseEx::SelectAndAnchor(int iItem) {
    m_anchor = m_anchorCopy = iItem;
    m_sel.assign(1, iItem);
    notifyDataSetInvalidated();
}

void SMcAdapterBaseEx::SelectRangeFromAnchor(int iItem) {
    if (iItem == -1) return;
    // Only a band gesture calls this, and it always starts with SelectAndAnchor.
    if (m_sel.empty()) m_sel.push_back(m_anchor);
    if (m_sel.front() == -1) {
        int last = getCount() - 1;
        if (iItem >= last) {
            m_sel.front() = iItem;
            notifyDataSetInvalidated();
            return;
        }
        m_sel.front() = last;
    }
    int start = m_anchor != -1 ? m_anchor : m_sel.front();
    if (iItem == start)
        m_sel.assign(1, iItem);
    else
        SelectSpan(start, iItem);
    notifyDataSetInvalidated();
}

void SMcAdapterBaseEx::DropSelection(int iTarget) {
    if (iTarget == -1 || IsSelected(iTarget)) return;
    if (MoveSelection(iTarget, m_sel)) notifyDataSetInvalidated();
}

}  // namespace SOUI
