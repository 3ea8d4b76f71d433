#include "platform/soui/SEvents.h"

#include "platform/soui/SWindow.h"

namespace SOUI {

EventArgs::EventArgs(SWindow* s) : sender(s) {
    if (s) {
        nameFrom = s->GetName();
        idFrom = s->GetID();
    }
}

bool SEventSet::subscribeEvent(int id, const Subscriber& s) {
    auto& v = m_subs[id];
    for (auto& x : v)
        if (x.SameAs(s)) return false;
    v.push_back(s);
    return true;
}

bool SEventSet::unsubscribeEvent(int id, const Subscriber& s) {
    auto it = m_subs.find(id);
    if (it == m_subs.end()) return false;
    for (auto i = it->second.begin(); i != it->second.end(); ++i)
        if (i->SameAs(s)) {
            it->second.erase(i);
            return true;
        }
    return false;
}

void SEventSet::FireEvent(EventArgs& e) {
    if (isMuted()) return;
    auto it = m_subs.find(e.GetID());
    if (it == m_subs.end()) return;
    // Copy: a subscriber may (un)subscribe while we run.
    auto subs = it->second;
    for (auto& s : subs) {
        if (s(&e)) ++e.handled;
        if (e.handled || !e.bubbleUp) break;
    }
}

}  // namespace SOUI
