#pragma once
// Where the items of a vertical list lie: every item one height (fixed), or
// each item its own height with a default (flexible). Positions count from
// the top of the content; dividers lie between items.
#include "platform/soui/SouiTypes.h"

#include <vector>

namespace SOUI {

class ILvAdapter;

class SListViewItemLocator {
public:
    SListViewItemLocator(int itemHeight, int dividerSize, bool fixed)
        : m_height(itemHeight), m_divider(dividerSize), m_fixed(fixed) {}
    void SetAdapter(ILvAdapter* adapter);
    // The item count changed.
    void OnDataSetChanged();
    bool IsFixHeight() const { return m_fixed; }
    int GetItemHeight(int iItem) const;
    void SetItemHeight(int iItem, int height);
    int GetDividerSize() const { return m_divider; }
    int GetTotalHeight() const;
    int Item2Position(int iItem) const;
    // The item at a content position; the last when past the end, -1 when empty.
    int Position2Item(int position) const;
    int GetScrollLineSize() const { return m_height + m_divider; }
    int GetCount() const { return m_count; }

private:
    ILvAdapter* m_adapter = nullptr;
    int m_height, m_divider;
    bool m_fixed;
    int m_count = 0;
    std::vector<int> m_heights;  // flexible only
};

// A list whose items a locator places in a list area (its client rectangle
// below any header); the vertical scroll position picks the part shown.
class IItemLocatorHost {
public:
    virtual ~IItemLocatorHost() = default;
    virtual CRect GetListRect() const = 0;
    virtual const SListViewItemLocator* GetItemLocator() const = 0;
};

}  // namespace SOUI
