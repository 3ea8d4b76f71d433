#pragma once
// A 32-bit word of state flags; each deriving class gives the bits meanings.
// No locking: an owner sharing it between threads guards it itself.
#include <cstdint>

class CStateUtil {
public:
    CStateUtil() = default;
    CStateUtil(const CStateUtil&) = default;
    CStateUtil& operator=(const CStateUtil&) = default;
    virtual ~CStateUtil() = default;

    virtual void Set(uint32_t mask) { m_state = mask; }
    virtual void Add(uint32_t bits) { m_state |= bits; }
    virtual void Remove(uint32_t bits) { m_state &= ~bits; }
    // True when every given bit is set (and so for no bits at all).
    virtual bool Has(uint32_t bits) const { return (m_state & bits) == bits; }

    uint32_t GetState() const { return m_state; }

protected:
    uint32_t m_state = 0;
};
