#pragma once
// Item adapters of the kit's list controls: reference counting, the data-set
// observers a list registers, and the list and multi-column adapter
// interfaces with the kit's default answers.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <atomic>
#include <vector>

namespace SOUI {

class SWindow;

class IObjRef {
public:
    virtual ~IObjRef() = default;
    virtual long AddRef() = 0;
    virtual long Release() = 0;
    virtual void OnFinalRelease() = 0;
};

// Created with a count of 1; deletes itself when the count drops to 0.
template <class T>
class TObjRefImpl : public T {
public:
    long AddRef() override { return ++m_cRef; }
    long Release() override {
        long n = --m_cRef;
        if (n == 0) this->OnFinalRelease();
        return n;
    }
    void OnFinalRelease() override { delete this; }
    long GetRefCount() const { return m_cRef; }

private:
    std::atomic<long> m_cRef{1};
};

class ILvDataSetObserver : public IObjRef {
public:
    // The data changed: the list refreshes at once.
    virtual void onChanged() = 0;
    // The data is stale: the list rebuilds its visible items at the next paint.
    virtual void onInvalidated() = 0;
    virtual void OnItemChanged(int iItem) = 0;
};

class ILvAdapter : public IObjRef {
public:
    virtual void registerDataSetObserver(ILvDataSetObserver* observer) = 0;
    virtual void unregisterDataSetObserver(ILvDataSetObserver* observer) = 0;
    virtual int getCount() = 0;
    // Fills an item window (built from the template) for the item.
    virtual void getView(int position, SWindow* pItem, pugi::xml_node xmlTemplate) = 0;
    virtual int getItemViewType(int position, DWORD dwState) = 0;
    virtual int getViewTypeCount() = 0;
    virtual SIZE getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) = 0;
    virtual bool isEmpty() = 0;
    virtual uintptr_t getItemData(int position) = 0;
    virtual SStringW getItemDesc(int position) = 0;
    virtual void InitByTemplate(pugi::xml_node xmlTemplate) = 0;
};

class IMcAdapter : public ILvAdapter {
public:
    virtual SStringW GetColumnName(int iCol) const = 0;
    virtual bool IsColumnVisible(int iCol) const { return true; }
    // A header click; true when the adapter re-sorted its data.
    virtual bool OnSort(int iCol, UINT* stFlags, int nCols) = 0;
};

// Item states handed to getView and set on item windows.
enum : DWORD { WndState_Normal = 0, WndState_Hover = 1, WndState_PushDown = 2, WndState_Check = 4 };

// The observer list and the kit's default answers of an adapter.
template <class BaseClass>
class LvAdatperImpl : public BaseClass {
public:
    ~LvAdatperImpl() override {
        for (auto* o : m_observers) o->Release();
        m_observers.clear();
    }
    void registerDataSetObserver(ILvDataSetObserver* observer) override {
        if (!observer || std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end()) return;
        observer->AddRef();
        m_observers.push_back(observer);
    }
    void unregisterDataSetObserver(ILvDataSetObserver* observer) override {
        auto it = std::find(m_observers.begin(), m_observers.end(), observer);
        if (it == m_observers.end()) return;
        m_observers.erase(it);
        observer->Release();
    }
    void notifyDataSetChanged() {
        for (auto* o : Snapshot()) o->onChanged();
    }
    void notifyDataSetInvalidated() {
        for (auto* o : Snapshot()) o->onInvalidated();
    }
    void notifyItemDataChanged(int iItem) {
        for (auto* o : Snapshot()) o->OnItemChanged(iItem);
    }
    int getItemViewType(int position, DWORD dwState) override { return 0; }
    int getViewTypeCount() override { return 1; }
    SIZE getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) override;
    bool isEmpty() override { return this->getCount() < 1; }
    uintptr_t getItemData(int position) override { return 0; }
    SStringW getItemDesc(int position) override { return SStringW(); }
    void InitByTemplate(pugi::xml_node xmlTemplate) override {}
    long getItemId(int position) { return position; }
    size_t ObserverCount() const { return m_observers.size(); }

private:
    // An observer may unregister itself while being told.
    std::vector<ILvDataSetObserver*> Snapshot() const { return m_observers; }
    std::vector<ILvDataSetObserver*> m_observers;
};

// The item window's desired size (defined beside SWindow to keep this header light).
SIZE AdapterItemDesiredSize(SWindow* pItem, int wid, int hei);

template <class BaseClass>
SIZE LvAdatperImpl<BaseClass>::getViewDesiredSize(int position, SWindow* pItem, int wid, int hei) {
    return AdapterItemDesiredSize(pItem, wid, hei);
}

}  // namespace SOUI
