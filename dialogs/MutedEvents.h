#pragma once
// Keeps an element's events muted while the program itself sets its value.
#include "platform/soui/SWindow.h"

namespace ombrilo::dialogs {

class MutedEvents {
public:
    explicit MutedEvents(SOUI::SWindow* w) : m_w(w) {
        if (m_w) m_w->GetEventSet()->setMutedState(true);
    }
    ~MutedEvents() {
        if (m_w) m_w->GetEventSet()->setMutedState(false);
    }
    MutedEvents(const MutedEvents&) = delete;
    MutedEvents& operator=(const MutedEvents&) = delete;

private:
    SOUI::SWindow* m_w;
};

}  // namespace ombrilo::dialogs
