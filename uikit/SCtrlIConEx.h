#pragma once
// Icon control ("iconex") with a second source "src2" = "NAME[:size]": the
// icon resource loaded at size x scale / 100 pixels, reloaded when the scale
// changes, drawn centred with its aspect kept and never enlarged.
#include "platform/soui/SControls.h"

namespace SOUI {

class SCtrlIConEx : public SIconWnd {
    SOUI_CLASS_NAME(SCtrlIConEx, SIconWnd, L"iconex")
public:
    SCtrlIConEx();
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    // Reloads a src2 icon for the window scale (percent).
    void OnScaleChanged(int scale);
    int GetIconSize() const { return m_iconSize; }
    const SStringW& GetSrc2Name() const { return m_src2; }
    // Where the icon is drawn, element coordinates; empty without an icon.
    QRect IconRect() const;
    static int PixelsFor(int logical, int scale);

protected:
    void OnPaint(QPainter& p) override;
    bool LoadSrc2(int px);

    int m_iconSize = 0;
    SStringW m_src2;
    int m_scale = 100;
};

}  // namespace SOUI
