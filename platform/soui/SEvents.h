#pragma once
// Kit events: numeric ids, argument records and per-element event sets.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <array>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace SOUI {

class SWindow;

enum : int {
    EVT_MOUSE_HOVER = 9000,
    EVT_MOUSE_LEAVE = 9001,
    EVT_CMD = 10000,
    EVT_SCROLLVIEW_ORIGINCHANGED = 10002,
    EVT_TAB_SELCHANGING = 11000,
    EVT_TAB_SELCHANGED = 11001,
    EVT_TILE_SELCHANGING = 14000,
    EVT_TILE_SELCHANGED = 14001,
    EVT_LV_SELCHANGING = 15100,
    EVT_LV_SELCHANGED = 15101,
    EVT_RE_NOTIFY = 16000,
    EVT_SLIDER_POS = 17000,
    EVT_HEADER_CLICK = 18000,
    EVT_HEADER_ITEMCHANGING = 18001,
    EVT_HEADER_ITEMSWAP = 18003,
    EVT_CB_SELCHANGE = 19000,
    EVT_CB_DROPDOWN = 19001,
    EVT_ANI_START = 22100,
    EVT_ANI_STOP = 22101,
};

class EventArgs {
public:
    explicit EventArgs(SWindow* sender);
    virtual ~EventArgs() = default;
    virtual int GetID() const = 0;
    SWindow* Sender() const { return sender; }

    SWindow* sender = nullptr;
    SStringW nameFrom;
    int idFrom = 0;
    UINT handled = 0;      // subscribers that handled it
    bool bubbleUp = true;  // false stops the remaining subscribers
};

// An event with a fixed id and no fields of its own.
template <int ID>
class TplEventArgs : public EventArgs {
public:
    enum { EventID = ID };
    using EventArgs::EventArgs;
    int GetID() const override { return ID; }
};
using EventCmd = TplEventArgs<EVT_CMD>;
using EventSwndMouseHover = TplEventArgs<EVT_MOUSE_HOVER>;
using EventSwndMouseLeave = TplEventArgs<EVT_MOUSE_LEAVE>;

// A subscriber; one made from (object, method) has an identity, so the same
// pair subscribed twice runs once.
class Subscriber {
public:
    using Fn = std::function<bool(EventArgs*)>;
    Subscriber(Fn fn) : m_fn(std::move(fn)) {}
    Subscriber(bool (*fn)(EventArgs*)) : m_fn(fn), m_hasId(true) { std::memcpy(m_key.data(), &fn, sizeof(fn)); }
    template <class T>
    Subscriber(bool (T::*method)(EventArgs*), T* obj)
        : m_fn([method, obj](EventArgs* e) { return (obj->*method)(e); }), m_obj(obj), m_hasId(true) {
        static_assert(sizeof(method) <= sizeof(m_key));
        std::memcpy(m_key.data(), &method, sizeof(method));
    }
    bool operator()(EventArgs* e) const { return m_fn ? m_fn(e) : false; }
    bool SameAs(const Subscriber& o) const { return m_hasId && o.m_hasId && m_obj == o.m_obj && m_key == o.m_key; }

private:
    Fn m_fn;
    const void* m_obj = nullptr;
    std::array<char, 16> m_key{};
    bool m_hasId = false;
};

class SEventSet {
public:
    // Ids need no registration here; kept for the program's constructors.
    void addEvent(int /*id*/) {}
    bool subscribeEvent(int id, const Subscriber& s);
    template <class T>
    bool subscribeEvent(int id, bool (T::*m)(EventArgs*), T* obj) {
        return subscribeEvent(id, Subscriber(m, obj));
    }
    template <class A, class T>
    bool subscribeEvent(bool (T::*m)(EventArgs*), T* obj) {
        return subscribeEvent(A::EventID, Subscriber(m, obj));
    }
    bool unsubscribeEvent(int id, const Subscriber& s);
    void FireEvent(EventArgs& e);
    // Nestable.
    void setMutedState(bool mute) { mute ? ++m_muted : (m_muted > 0 ? --m_muted : 0); }
    bool isMuted() const { return m_muted > 0; }

private:
    std::map<int, std::vector<Subscriber>> m_subs;
    int m_muted = 0;
};

}  // namespace SOUI
