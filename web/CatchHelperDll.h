#pragma once
// The crash catcher. It lives in the program itself: loading it installs
// handlers for SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT on an alternate
// stack. A crash writes a report file into the state folder's "crash" folder
// with async-signal-safe calls only (the signal, the version, the stack of
// the crashed thread and of every other thread that answers, the log's last
// lines) and ends the process as the signal would; the registered observers
// get the reports of earlier runs on the next start (DeliverPendingReports),
// never on the crashing thread.
#include <string>
#include <vector>

#include "web/DumpCatchObserverBase.h"

class CCatchHelperDll {
public:
    CCatchHelperDll();
    // Leaves the handlers installed, as a loaded module stays loaded.
    virtual ~CCatchHelperDll() = default;
    virtual bool Unload();
    virtual bool Load();
    virtual bool Free();
    virtual void Clear();
    virtual bool FreeAndClear();

    IDumpCatchExport* GetExportInterface() const { return m_export; }

    // Where reports are written: the state folder's "crash" folder.
    static std::wstring GetReportFolder();
    // The reports no start has offered yet (full paths, oldest first).
    static std::vector<std::wstring> GetPendingReports();
    // Keeps a report that was offered without being sent, so it is not
    // offered again.
    static bool MarkReportSeen(const std::wstring& path);
    // Hands each pending report to the observers (oldest first) and removes
    // each report an observer handled (OnCrash returned non-zero); the others
    // stay for a later start. Returns the number handed over.
    static int DeliverPendingReports();
    // Parses "signal=", "code=" and "address=" of a report's first line.
    static bool ParseReport(const std::string& text, CrashRecord& out);

private:
    bool m_loaded = false;
    IDumpCatchExport* m_export = nullptr;
};

// The start-up step: load the catcher and register the observer. False
// (and no observer) when the catcher cannot be installed.
bool RegisterCrashObserver(CCatchHelperDll& dll, CDumpCatchObserverBase* observer);
