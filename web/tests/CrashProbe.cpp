// Test-only program: "crash" installs the crash catcher and dies of a real
// SIGSEGV; "start <config.ini>" is the next start that delivers the reports.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "common/Log.h"
#include "common/StrConv.h"
#include "web/AccountModule.h"
#include "web/BLLDumpCatchUpload.h"
#include "web/CatchHelperDll.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    CCatchHelperDll dll;
    CBLLDumpCatchUpload upload;
    if (!RegisterCrashObserver(dll, &upload)) return 3;
    if (std::strcmp(argv[1], "crash") == 0) {
        ombrilo::LogLine(ombrilo::LogLevel::Info, "probe", "the last line before the crash");
        // A second thread, whose stack the report holds too.
        std::atomic<bool> waiting{false};
        std::thread([&] {
            waiting = true;
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }).detach();
        while (!waiting) std::this_thread::yield();
        volatile int* nowhere = nullptr;
        *nowhere = 1;
        return 4;  // not reached
    }
    if (std::strcmp(argv[1], "start") == 0 && argc > 2) {
        CAccountModule::Instance()->Init(L"", StrU82W(argv[2]));
        int delivered = CCatchHelperDll::DeliverPendingReports();
        std::printf("delivered=%d uploads=%d\n", delivered, upload.GetUploadCount());
        return 0;
    }
    return 2;
}
