#pragma once
// Mutes one element's events while the program sets it (nestable).
#include "platform/soui/SWindow.h"

namespace ombrilo::shell {

class EventMute {
public:
    explicit EventMute(SOUI::SWindow* w) : m_w(w) {
        if (m_w) m_w->GetEventSet()->setMutedState(true);
    }
    ~EventMute() {
        if (m_w) m_w->GetEventSet()->setMutedState(false);
    }
    EventMute(const EventMute&) = delete;
    EventMute& operator=(const EventMute&) = delete;

private:
    SOUI::SWindow* m_w;
};

}  // namespace ombrilo::shell
