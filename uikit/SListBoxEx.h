#pragma once
// The list of the extended combo box: check marks, radio marks or window
// icons beside the items, the hovered item's own text colour, inner item
// margins, and long texts shortened at the end or in the middle.
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SListBox.h"

#include <QImage>

namespace SOUI {

class SListBoxEx : public SListBox {
    SOUI_CLASS_NAME(SListBoxEx, SListBox, L"listboxEx")
public:
    enum ImageType { kIcon = 0, kCheck = 1, kRadio = 2, kWindowIcon = 3 };

    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    CSize GetDesiredSize(int wHint = -1, int hHint = -1) override;
    int InsertString(int index, const SStringW& text, int icon = -1, intptr_t data = 0) override;
    // An item with a window's icon (the list keeps its own copy).
    int InsertWithIcon(int index, const SStringW& text, const QImage& icon, intptr_t data = 0);
    BOOL DeleteString(int index) override;
    void DeleteAll() override;
    QRect GetItemRect(int index) const override;
    int GetImageType() const { return m_imageType; }
    COLORREF GetHoverTextColor() const { return m_crHoverText; }
    const CRect& GetItemPadding() const { return m_padding; }
    bool IsMiddleEllipsis() const { return m_dottedMode == L"middle"; }
    // The text as drawn in a width: shortened by the ellipsis mode.
    SStringW FitText(const SStringW& text, int width) const;
    // Item tips go to this tooltip (not owned; null: the toolkit's own
    // tip), fed with the list's mouse in screen coordinates.
    void SetItemTooltip(IToolTip* tip) { m_itemTip = tip; }

protected:
    void SetHover(int index) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void RelayToTip(UINT msg, const QPoint& global);
    void DrawItem(QPainter& p, const QRect& rc, int index) override;
    CSize ImageSize() const;

    IToolTip* m_itemTip = nullptr;
    int m_imageType = kIcon;
    std::shared_ptr<ISkinObj> m_checkSkin, m_radioSkin;
    CRect m_padding;
    int m_interval = 0;
    CSize m_iconSize;
    SStringW m_dottedMode = L"right";
    COLORREF m_crHoverText = CR_INVALID;
    int m_iconX = -1, m_iconY = -1, m_textX = -1, m_textY = -1;
    std::vector<QImage> m_wndIcons;  // one per item; null for none
};

}  // namespace SOUI
