#pragma once
// The extended list whose row controls may hold the mouse: once a press has
// reached an editor inside a row, the following moves and the release go
// straight to that row, so the editor can select text with the mouse.
#include "uikit/SMCListViewEx.h"

#include <QPointer>

namespace SOUI {

class SMCListViewEx2 : public SMCListViewEx {
    SOUI_CLASS_NAME(SMCListViewEx2, SMCListViewEx, L"mclistviewex2")
public:
    // The row whose child holds the mouse, or null.
    SItemPanel* GetCaptureRow() const;

protected:
    SItemPanel* RowHoldingCapture(QWidget* target, QEvent::Type type) override;
    void AfterRowMouseMsg(QWidget* target, QEvent::Type type) override;
    void OnReleaseItemCapture() override;

    QPointer<SItemPanel> m_captureRow;
    QPointer<QWidget> m_captureChild;
};

}  // namespace SOUI
