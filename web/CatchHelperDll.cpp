#include "web/CatchHelperDll.h"

#include <dirent.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/DataFolder.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t kPathMax = 4096;

// Everything the handler needs is prepared beforehand: it may not allocate.
char g_reportDir[kPathMax];
char g_logPath[kPathMax];
char g_altStack[64 * 1024];
bool g_installed = false;
int g_threadSignal = 0;  // asks another thread for its stack
// The report being written while the other threads answer.
volatile sig_atomic_t g_dumpFd = -1;
std::atomic<int> g_dumpAnswered{0};
constexpr long kLogTailBytes = 16 * 1024;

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

long ThreadId() { return syscall(SYS_gettid); }

void PutBacktrace(int fd, const char* what, long tid) {
    PutText(fd, "\n-- ");
    PutText(fd, what);
    PutText(fd, " ");
    PutNumber(fd, static_cast<unsigned long>(tid), 10);
    PutText(fd, " --\n");
    void* frames[64];
    int count = backtrace(frames, 64);
    backtrace_symbols_fd(frames, count, fd);
}

// Runs on another thread, asked by the crash handler.
void ThreadStackHandler(int) {
    const int fd = g_dumpFd;
    if (fd < 0) return;
    PutBacktrace(fd, "thread", ThreadId());
    g_dumpAnswered.store(1);
}

// Every other thread of the process writes its own stack, one at a time; a
// thread that does not answer within a tenth of a second is only named.
void PutOtherThreads(int fd) {
    if (g_threadSignal <= 0) return;
    int dir = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    const long self = ThreadId();
    struct Dirent64 {
        uint64_t ino;
        int64_t off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buf[4096];
    g_dumpFd = fd;
    for (int threads = 0;;) {
        long n = syscall(SYS_getdents64, dir, buf, sizeof(buf));
        if (n <= 0) break;
        for (long at = 0; at < n && threads < 256;) {
            auto* d = reinterpret_cast<Dirent64*>(buf + at);
            at += d->reclen;
            long tid = 0;
            for (const char* c = d->name; *c >= '0' && *c <= '9'; ++c) tid = tid * 10 + (*c - '0');
            if (tid <= 0 || tid == self) continue;
            ++threads;
            g_dumpAnswered.store(0);
            if (syscall(SYS_tgkill, getpid(), tid, g_threadSignal) != 0) continue;
            struct timespec pause {
                0, 2 * 1000 * 1000
            };
            for (int i = 0; i < 50 && !g_dumpAnswered.load(); ++i) nanosleep(&pause, nullptr);
            if (!g_dumpAnswered.load()) {
                PutText(fd, "\n-- thread ");
                PutNumber(fd, static_cast<unsigned long>(tid), 10);
                PutText(fd, " did not answer --\n");
            }
        }
    }
    // A late answer must not write into a closed file.
    g_dumpFd = -1;
    close(dir);
}

void PutLogTail(int fd) {
    if (!g_logPath[0]) return;
    int log = open(g_logPath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (log < 0) return;
    struct stat st {};
    if (fstat(log, &st) == 0 && S_ISREG(st.st_mode)) {
        PutText(fd, "\n-- log tail --\n");
        if (st.st_size > kLogTailBytes) lseek(log, st.st_size - kLogTailBytes, SEEK_SET);
        char chunk[4096];
        ssize_t n;
        long left = kLogTailBytes;
        while (left > 0 && (n = read(log, chunk, sizeof(chunk))) > 0) {
            (void)!write(fd, chunk, static_cast<size_t>(n));
            left -= n;
        }
    }
    close(log);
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
        PutText(fd, "\nversion=" OMBRILO_VERSION "\n");
        PutBacktrace(fd, "crashed thread", ThreadId());
        PutOtherThreads(fd);
        PutLogTail(fd);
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
    const std::string log = ombrilo::GetLogFilePath();
    if (log.size() + 1 < kPathMax) std::memcpy(g_logPath, log.c_str(), log.size() + 1);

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
    // The other threads' stacks: a real-time signal nothing else here uses.
    struct sigaction ask {};
    ask.sa_handler = &ThreadStackHandler;
    ask.sa_flags = SA_RESTART;
    sigemptyset(&ask.sa_mask);
    if (sigaction(SIGRTMIN + 7, &ask, nullptr) == 0) g_threadSignal = SIGRTMIN + 7;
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

std::wstring CCatchHelperDll::GetReportFolder() { return GetStateFolder() + L"crash/"; }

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

std::vector<std::wstring> CCatchHelperDll::GetPendingReports() {
    std::string dir = StrW2U8(GetReportFolder());
    std::vector<std::pair<time_t, std::string>> files;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("crash-", 0) != 0 || name.size() < 5 || name.substr(name.size() - 4) != ".txt") continue;
            struct stat st {};
            if (lstat((dir + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) files.push_back({st.st_mtime, name});
        }
        closedir(d);
    }
    std::sort(files.begin(), files.end());
    std::vector<std::wstring> out;
    for (const auto& file : files) out.push_back(StrU82W(dir + file.second));
    return out;
}

bool CCatchHelperDll::MarkReportSeen(const std::wstring& path) {
    std::string from = StrW2U8(path);
    size_t slash = from.rfind('/');
    std::string to = from.substr(0, slash + 1) + "seen-" + from.substr(slash + 1);
    return rename(from.c_str(), to.c_str()) == 0;
}

int CCatchHelperDll::DeliverPendingReports() {
    int delivered = 0;
    for (const std::wstring& file : GetPendingReports()) {
        std::string path = StrW2U8(file);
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
