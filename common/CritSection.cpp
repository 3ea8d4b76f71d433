#include "common/CritSection.h"

void CCritSection::Enter() {
    m_mutex.lock();
    m_owner = std::this_thread::get_id();
    ++m_depth;
}

bool CCritSection::TryEnter() {
    if (!m_mutex.try_lock()) return false;
    m_owner = std::this_thread::get_id();
    ++m_depth;
    return true;
}

bool CCritSection::IsOwnedByThisThread() const { return m_owner.load() == std::this_thread::get_id(); }

void CCritSection::LeaveIfOwner() {
    if (!IsOwnedByThisThread()) return;
    if (--m_depth == 0) m_owner = std::thread::id();
    m_mutex.unlock();
}
