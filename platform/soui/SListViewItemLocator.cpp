#include "platform/soui/SListViewItemLocator.h"

#include "platform/soui/SAdapterBase.h"

#include <algorithm>

namespace SOUI {

void SListViewItemLocator::SetAdapter(ILvAdapter* adapter) {
    m_adapter = adapter;
    OnDataSetChanged();
}

void SListViewItemLocator::OnDataSetChanged() {
    m_count = m_adapter ? std::max(0, m_adapter->getCount()) : 0;
    if (!m_fixed) m_heights.assign(size_t(m_count), m_height);
}

int SListViewItemLocator::GetItemHeight(int iItem) const {
    if (m_fixed || iItem < 0 || iItem >= m_count) return m_height;
    return m_heights[size_t(iItem)];
}

void SListViewItemLocator::SetItemHeight(int iItem, int height) {
    if (m_fixed || iItem < 0 || iItem >= m_count) return;
    m_heights[size_t(iItem)] = std::max(0, height);
}

int SListViewItemLocator::GetTotalHeight() const {
    if (m_count == 0) return 0;
    return Item2Position(m_count - 1) + GetItemHeight(m_count - 1);
}

int SListViewItemLocator::Item2Position(int iItem) const {
    if (iItem <= 0) return 0;
    if (m_fixed) return iItem * (m_height + m_divider);
    int pos = 0;
    for (int i = 0; i < iItem && i < m_count; ++i) pos += m_heights[size_t(i)] + m_divider;
    return pos;
}

int SListViewItemLocator::Position2Item(int position) const {
    if (m_count == 0) return -1;
    if (position < 0) return 0;
    if (m_fixed) return std::min(m_count - 1, position / std::max(1, m_height + m_divider));
    int pos = 0;
    for (int i = 0; i < m_count; ++i) {
        pos += m_heights[size_t(i)] + m_divider;
        if (position < pos) return i;
    }
    return m_count - 1;
}

}  // namespace SOUI
