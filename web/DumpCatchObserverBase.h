#pragma once
// What the crash catcher hands its observers: the signal that ended the
// crashed run and the report text written then.
#include <cstdint>

struct CrashRecord {
    int signal = 0;         // the "exception code"
    int code = 0;           // si_code, the "exception flags"
    uintptr_t address = 0;  // the faulting address
};

class CDumpCatchObserverBase {
public:
    virtual ~CDumpCatchObserverBase() = default;
    virtual int OnCrash(const CrashRecord* info, const char* text) = 0;
};

class IDumpCatchMgr {
public:
    virtual ~IDumpCatchMgr() = default;
    virtual bool RegisterObserver(CDumpCatchObserverBase* observer) = 0;
};

class IDumpCatchExport {
public:
    virtual ~IDumpCatchExport() = default;
    virtual IDumpCatchMgr* GetMgr() = 0;
};
