#include "web/CatchHelperDll.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/DataFolder.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathMax = 4096;

// Everything the handler needs is prepared beforehand: it may not allocate.
char g_reportDir[kPathMax];
char g_altStack[64 * 1024];
bool g_installed = false;

// ---- async-signal-safe writing ------------------------------------------
void PutText(int fd, const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = write(fd, text, n);
        if (w <= 0) return;
        text += w;
        n -= static_cast<size_t>(w);
    }
}

void PutNumber(int fd, unsigned long value, unsigned base) {
    char buf[32];
    int i = sizeof(buf) - 1;
    buf[i] = 0;
    do {
        buf[--i] = "0123456789abcdef"[value % base];
        value /= base;
    } while (value && i > 0);
    PutText(fd, buf + i);
}

void CrashHandler(int sig, siginfo_t* info, void*) {
    char path[kPathMax + 64];
    size_t len = std::strlen(g_reportDir);
    std::memcpy(path, g_reportDir, len);
    // crash-<pid>.txt; the pid makes it unique among the runs kept.
    char pid[24];
    int i = sizeof(pid) - 1;
    pid[i] = 0;
    unsigned long p = static_cast<unsigned long>(getpid());
    do {
        pid[--i] = static_cast<char>('0' + p % 10);
        p /= 10;
    } while (p && i > 0);
    const char* parts[] = {"crash-", pid + i, ".txt"};
    for (const char* part : parts) {
        size_t n = std::strlen(part);
        std::memcpy(path + len, part, n);
        len += n;
    }
    path[len] = 0;

    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd >= 0) {
        PutText(fd, "signal=");
        PutNumber(fd, static_cast<unsigned long>(sig), 10);
        PutText(fd, " code=");
        PutNumber(fd, static_cast<unsigned long>(info ? info->si_code : 0), 10);
        PutText(fd, " address=0x");
        PutNumber(fd, reinterpret_cast<unsigned long>(info ? info->si_addr : nullptr), 16);
        PutText(fd, " pid=");
        PutText(fd, pid + i);
        PutText(fd, "\n");
        void* frames[64];
        int count = backtrace(frames, 64);
        backtrace_symbols_fd(frames, count, fd);
        close(fd);
    }
    // End the way the signal would have ended us.
    signal(sig, SIG_DFL);
    raise(sig);
}

bool InstallHandlers() {
    if (g_installed) return true;
    std::string dir = StrW2U8(CCatchHelperDll::GetReportFolder());
    if (dir.size() + 1 >= kPathMax || !MakeDirTree(CCatchHelperDll::GetReportFolder())) return false;
    chmod(dir.c_str(), 0700);
    std::memcpy(g_reportDir, dir.c_str(), dir.size() + 1);

    // The first backtrace loads the unwinder; do it now, not in the handler.
    void* warm[2];
    backtrace(warm, 2);

    stack_t ss{};
    ss.ss_sp = g_altStack;
    ss.ss_size = sizeof(g_altStack);
    if (sigaltstack(&ss, nullptr) != 0) return false;
    struct sigaction sa {};
    sa.sa_sigaction = &CrashHandler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&sa.sa_mask);
    for (int sig : kSignals)
        if (sigaction(sig, &sa, nullptr) != 0) return false;
    g_installed = true;
    return true;
}

class CDumpCatchMgr : public IDumpCatchMgr, public IDumpCatchExport {
public:
    bool RegisterObserver(CDumpCatchObserverBase* observer) override {
        if (!observer) return false;
        std::lock_guard<std::mutex> lock(m_lock);
        if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
            m_observers.push_back(observer);
        return true;
    }
    IDumpCatchMgr* GetMgr() override { return this; }
    std::vector<CDumpCatchObserverBase*> Observers() {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_observers;
    }

private:
    std::mutex m_lock;
    std::vector<CDumpCatchObserverBase*> m_observers;
};

CDumpCatchMgr* Mgr() {
    static CDumpCatchMgr* mgr = new CDumpCatchMgr();  // outlives every observer call
    return mgr;
}

}  // namespace

CCatchHelperDll::CCatchHelperDll() {
    Clear();
    Load();
}

bool CCatchHelperDll::Unload() {
    FreeAndClear();
    return true;
}

bool CCatchHelperDll::Load() {
    Unload();
    if (!InstallHandlers()) {
        ShowMessageBoxText(nullptr, L"无法加载DLL,catchhelper.dll", L"提示", MB_SYSTEMMODAL);
        return false;
    }
    m_loaded = true;
    m_export = Mgr();
    return true;
}

bool CCatchHelperDll::Free() {
    // The handlers stay: nothing else could catch a crash once they are gone.
    m_loaded = false;
    return true;
}

void CCatchHelperDll::Clear() {
    m_loaded = false;
    m_export = nullptr;
}

bool CCatchHelperDll::FreeAndClear() {
    bool ok = Free();
    Clear();
    return ok;
}

std::wstring CCatchHelperDll::GetReportFolder() { return GetDataFolder() + L"crash/"; }

bool CCatchHelperDll::ParseReport(const std::string& text, CrashRecord& out) {
    std::string first = text.substr(0, text.find('\n'));
    auto field = [&](const char* name, int base, unsigned long long& value) {
        size_t at = first.find(name);
        if (at == std::string::npos) return false;
        const char* start = first.c_str() + at + std::strlen(name);
        char* end = nullptr;
        value = std::strtoull(start, &end, base);
        return end != start;
    };
    unsigned long long sig = 0, code = 0, addr = 0;
    if (!field("signal=", 10, sig) || !field("code=", 10, code) || !field("address=", 16, addr)) return false;
    out.signal = static_cast<int>(sig);
    out.code = static_cast<int>(code);
    out.address = static_cast<uintptr_t>(addr);
    return true;
}

int CCatchHelperDll::DeliverPendingReports() {
    std::string dir = StrW2U8(GetReportFolder());
    std::vector<std::pair<time_t, std::string>> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("crash-", 0) != 0 || name.size() < 5 || name.substr(name.size() - 4) != ".txt") continue;
            struct stat st {};
            if (stat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back({st.st_mtime, name});
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    int delivered = 0;
    for (const auto& [when, name] : files) {
        std::string path = dir + name;
        std::string report;
        ombrilo::StoredFileReason why = ombrilo::StoredFileReason::None;
        ombrilo::StoredRead read = ombrilo::ReadStoredFile(path, ombrilo::kMaxIniFileBytes, report, &why);
        if (read == ombrilo::StoredRead::Unusable) ombrilo::SetStoredFileAside(path, why);
        if (read != ombrilo::StoredRead::Ok) continue;
        CrashRecord record;
        bool parsed = ParseReport(report, record);
        int handled = 0;
        for (CDumpCatchObserverBase* o : Mgr()->Observers())
            handled |= o->OnCrash(parsed ? &record : nullptr, report.c_str());
        if (handled) {
            unlink(path.c_str());
            ++delivered;
        }
    }
    return delivered;
}

bool RegisterCrashObserver(CCatchHelperDll& dll, CDumpCatchObserverBase* observer) {
    IDumpCatchExport* exp = dll.GetExportInterface();
    if (!exp) return false;
    IDumpCatchMgr* mgr = exp->GetMgr();
    return mgr && mgr->RegisterObserver(observer);
}
