#pragma once
// Column header of the extended list: columns share the header's width in
// proportion to their declared widths ("matchParent"), dividers drawn from
// a skin between columns (and after the last with "dividerRight"), and an
// inner margin per column caption ("itemPadding").
#include "platform/soui/SHeader.h"

#include <vector>

namespace SOUI {

class SHeaderCtrlEx : public SHeaderCtrl {
    SOUI_CLASS_NAME(SHeaderCtrlEx, SHeaderCtrl, L"header2")
public:
    SHeaderCtrlEx();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    bool CreateChildren(const pugi::xml_node& node) override;
    using SWindow::CreateChildren;

    int GetMatchParent() const { return m_matchParent; }
    const std::vector<int>& GetColumnWeights() const { return m_weights; }
    CRect GetItemPadding(int index) const;
    // Shares width among the columns by their weights (the first weighted
    // column takes the remainder, so the columns fill width exactly).
    void FitColumns(int width);

protected:
    void OnPaint(QPainter& p) override;
    void DrawItem(QPainter& p, int index, CRect rc);
    void resizeEvent(QResizeEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

    int m_matchParent = 0;
    bool m_dividerRight = false;
    std::shared_ptr<ISkinObj> m_dividerSkin;
    std::vector<int> m_weights;
    std::vector<CRect> m_paddings;
};

}  // namespace SOUI
