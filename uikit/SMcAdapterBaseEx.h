#pragma once
// Base of every adapter that feeds the extended multi-column list: the kit's
// adapter duties plus an ordered multi-selection with an anchor, driven by
// the list's plain, Ctrl, Shift, rubber-band and drag gestures.
#include "platform/soui/SAdapterBase.h"

#include <vector>

namespace SOUI {

class IMcAdapterEx : public IMcAdapter {
public:
    virtual void ToggleSel(int iItem) = 0;
    virtual void SelectRangeFromLast(int iItem) = 0;
    virtual void ClearSel() = 0;
    virtual void SetSingleSel(int iItem) = 0;
    virtual bool IsSelected(int iItem) const = 0;
    virtual void SelectAndAnchor(int iItem) = 0;
    virtual void SelectRangeFromAnchor(int iItem) = 0;
    virtual void OnSelGestureEnd() = 0;
    virtual void DropSelection(int iTarget) = 0;
    // Reorders the model so the selected items stand before iTarget.
    virtual bool MoveSelection(int iTarget, const std::vector<int>& sel) = 0;
    virtual const std::vector<int>& GetSelList() const = 0;
    virtual void OnItemPressMove(int iItem) = 0;
};

class SMcAdapterBaseEx : public TObjRefImpl<LvAdatperImpl<IMcAdapterEx>> {
public:
    SMcAdapterBaseEx() = default;
    ~SMcAdapterBaseEx() override;

    // Header clicks never re-sort the list.
    bool OnSort(int iCol, UINT* stFlags, int nCols) override { return false; }

    void ToggleSel(int iItem) override;
    void SelectRangeFromLast(int iItem) override;
    void ClearSel() override { m_sel.clear(); }
    void SetSingleSel(int iItem) override;
    bool IsSelected(int iItem) const override;
    void SelectAndAnchor(int iItem) override;
    void SelectRangeFromAnchor(int iItem) override;
    void OnSelGestureEnd() override {}
    void DropSelection(int iTarget) override;
    const std::vector<int>& GetSelList() const override { return m_sel; }
    void OnItemPressMove(int iItem) override {}

    int GetAnchor() const { return m_anchor; }

protected:
    // Replaces the selection with every index from start to end, both
    // included, in the direction of end.
    void SelectSpan(int start, int end);

    std::vector<int> m_sel;
    int m_anchor = -1;
    int m_anchorCopy = -1;
};

}  // namespace SOUI
