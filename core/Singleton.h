#pragma once
// The long-lived objects are reached through accessors that create them on
// first use and keep one static pointer each; Release deletes the object and
// clears the pointer, so shut-down decides the order. Not locked: every such
// object is first made on the main thread during start-up.
template <class T>
class CSingleton {
public:
    // The object, created on the first call.
    static T* Instance() {
        T*& slot = Slot();
        if (!slot) slot = new T();
        return slot;
    }
    // The object when it exists; never creates one.
    static T* Existing() { return Slot(); }
    static void Release() {
        T*& slot = Slot();
        delete slot;
        slot = nullptr;
    }

protected:
    CSingleton() = default;

private:
    static T*& Slot() {
        static T* instance = nullptr;
        return instance;
    }
};
