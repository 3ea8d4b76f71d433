#pragma once
// A surface that an attached frame source paints on, repainted every 5 ms
// while one is attached. Dragging it moves the host, as a caption does.
#include "platform/soui/SControls.h"

namespace SOUI {

class ITorDuplicator;

class SCtrlObssource : public SCaption {
    SOUI_CLASS_NAME(SCtrlObssource, SCaption, L"obsSource")
public:
    enum : char { kTimerRepaint = 99 };
    // Not owned; none stops the repainting.
    void EnableRepaint(ITorDuplicator* renderer);
    ITorDuplicator* GetRenderer() const { return m_renderer; }

protected:
    void OnPaint(QPainter& p) override;
    void OnTimer(char id) override;
    ITorDuplicator* m_renderer = nullptr;
};

}  // namespace SOUI
