#pragma once
// Image control ("imgex") that can show a picture loaded from a URL in the
// background, clip itself to a circle and keep its skin's aspect ratio.
#include "platform/soui/SControls.h"
#include "uikit/ASyncBitmap.h"
#include "uikit/LoadFile.h"

#include <memory>

class CMgrThreadTask;

namespace SOUI {

class SImageWndEx : public SImageWnd {
    SOUI_CLASS_NAME(SImageWndEx, SImageWnd, L"imgex")
public:
    SImageWndEx();
    ~SImageWndEx() override;
    HRESULT SetAttribute(const SStringW& name, const SStringW& value, BOOL bLoading = FALSE) override;
    BOOL ProcessSwndMessage(UINT msg, WPARAM wp, LPARAM lp, LRESULT& lResult) override;
    void LoadUrl(const SStringW& url);
    const SStringW& GetUrl() const { return m_url; }
    std::shared_ptr<CASyncBitmap> GetBitmapHolder() const { return m_bitmap; }
    bool IsCircle() const { return !m_keepShape; }
    int GetFilter() const { return m_filter; }
    // Loads started by this control so far.
    int GetLoadCount() const { return m_loads; }
    // Where the skin is drawn under keepSkinRatio (element coordinates).
    QRect SkinRatioRect() const;
    void OnDestroy() override;

protected:
    void OnPaint(QPainter& p) override;

    int m_drawMode = 0;  // the kit's "tile": 0 stretch, 1 unscaled, 2 tiled
    int m_iconIndex = 0;
    int m_filter = 0;
    bool m_keepSkinRatio = false;
    bool m_wndShapeChange = false;
    std::shared_ptr<CASyncBitmap> m_bitmap;
    std::unique_ptr<CMgrThreadTask> m_tasks;
    SStringW m_url;
    bool m_keepShape = true;
    bool m_urlChangeLoad = false;
    int m_urlToConn = 30000, m_urlToSend = 30000, m_urlToRecv = 30000;
    int m_urlRetries = 3;
    int m_loads = 0;
};

}  // namespace SOUI
