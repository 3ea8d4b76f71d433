#include "common/ChildProcess.h"

#include "common/DataFolder.h"

#include "common/StrConv.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {
constexpr size_t kMaxCommandLine = 32767;

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}
}  // namespace

// ---- CChildProcess ---------------------------------------------------------

CChildProcess::~CChildProcess() {
    if (m_pid > 0) Wait(true, nullptr);
}

int CChildProcess::Spawn(const std::vector<std::string>& argv) {
    std::vector<char*> cargv;
    for (auto& a : argv) cargv.push_back(const_cast<char*>(a.c_str()));
    cargv.push_back(nullptr);

    // The child reports a failed exec through this pipe; it closes unused on
    // a successful exec.
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return kChildErrStart;
    const pid_t parent = getpid();
    pid_t pid = fork();
    if (pid < 0) {
        close(report[0]);
        close(report[1]);
        return kChildErrStart;
    }
    if (pid == 0) {
        // Only async-signal-safe calls from here on.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(127);  // the parent is already gone
        if (m_stdin >= 0) dup2(m_stdin, 0);
        if (m_stdout >= 0) {
            dup2(m_stdout, 1);
            dup2(m_stdout, 2);
        }
        execvp(cargv[0], cargv.data());
        int err = errno;
        ssize_t n = write(report[1], &err, sizeof err);
        (void)n;
        _exit(127);
    }
    close(report[1]);
    int err = 0;
    ssize_t n;
    do {
        n = read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        waitpid(pid, nullptr, 0);
        return (err == ENOENT || err == ENOTDIR) ? kChildErrNotFound : kChildErrStart;
    }
    m_pid = pid;
    m_ended = false;
    m_exitCode = 0;
    return 0;
}

int CChildProcess::Create(const std::wstring& program, const std::vector<std::wstring>& args, bool hidden) {
    // The command line is kept for display and for the length rule only.
    std::wstring line = program + L" ";
    for (auto& a : args) line += a + L" ";
    if (line.size() > kMaxCommandLine) {
        m_cmdLine = line;
        return kChildErrStart;
    }
    line.pop_back();
    m_cmdLine = line;
    if (program.empty()) return kChildErrNotFound;
    if (m_pid > 0) return kChildErrStart;  // one child per object
    std::vector<std::string> argv{StrW2U8(program)};
    for (auto& a : args) argv.push_back(StrW2U8(a));
    return Spawn(argv);
}

int CChildProcess::ShellOpen(const std::wstring& file, const std::vector<std::wstring>& args, bool hidden) {
    std::wstring params;
    for (auto& a : args) params += a + L" ";
    if (params.size() > 8192) return kChildErrStart;
    if (!params.empty()) params.pop_back();
    m_cmdLine = params;
    if (m_pid > 0) return kChildErrStart;
    std::string path = StrW2U8(file);
    if (path.empty()) return kChildErrNotFound;
    if (IsExecutableFile(path)) {
        std::vector<std::string> argv{path};
        for (auto& a : args) argv.push_back(StrW2U8(a));
        return Spawn(argv);
    }
    struct stat st {};
    bool isUrl = path.rfind("http://", 0) == 0 || path.rfind("https://", 0) == 0;
    if (!isUrl && stat(path.c_str(), &st) != 0) return kChildErrNotFound;
    return Spawn({"xdg-open", path});
}

bool CChildProcess::WaitFor(int milliseconds, int* exitCode) {
    if (m_pid <= 0) {
        if (m_ended && exitCode) *exitCode = m_exitCode;
        return true;
    }
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        int status = 0;
        pid_t r = waitpid(m_pid, &status, milliseconds < 0 ? 0 : WNOHANG);
        if (r == m_pid) {
            m_exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            m_ended = true;
            m_pid = 0;
            if (exitCode) *exitCode = m_exitCode;
            return true;
        }
        if (r < 0 && errno != EINTR) {
            m_pid = 0;  // not our child any more
            return true;
        }
        if (milliseconds >= 0 && std::chrono::steady_clock::now() >= deadline) return false;
        if (milliseconds >= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool CChildProcess::Wait(bool waitForever, int* exitCode) { return WaitFor(waitForever ? -1 : 0, exitCode); }

bool CChildProcess::Terminate() {
    if (m_pid <= 0) return true;
    return kill(m_pid, SIGKILL) == 0;
}

// Forgets the child; it is reaped here so that it does not linger.
void CChildProcess::CloseProcess() {
    if (m_pid > 0 && waitpid(m_pid, nullptr, WNOHANG) == 0) {
        // Still running: let it go on alone.
    }
    m_pid = 0;
}

// ---- CNamedPipe ------------------------------------------------------------

std::string CNamedPipe::SocketPath(const std::wstring& name) {
    std::wstring base = name;
    size_t cut = base.find_last_of(L"\\/");
    if (cut != std::wstring::npos) base = base.substr(cut + 1);
    if (base.empty() || base == L"." || base == L"..") return {};
    std::string dir = PrivateRuntimeFolder();
    if (dir.empty()) return {};
    std::string path = dir + "/" + StrW2U8(base);
    if (path.size() >= sizeof(sockaddr_un{}.sun_path)) return {};
    return path;
}

CNamedPipe::CNamedPipe(const std::wstring& name, uint32_t, uint32_t, uint32_t maxInstances, uint32_t, uint32_t,
                       uint32_t, void*) {
    m_path = SocketPath(name);
    if (m_path.empty()) return;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, m_path.c_str(), sizeof addr.sun_path - 1);
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno == EADDRINUSE) {
        // A socket file is there: take it over only when nobody listens on it.
        int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        bool live = probe >= 0 && connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (probe >= 0) close(probe);
        if (live || unlink(m_path.c_str()) != 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd);
            m_path.clear();
            return;
        }
    }
    chmod(m_path.c_str(), 0600);
    if (listen(fd, maxInstances > 0 ? static_cast<int>(maxInstances) : 1) != 0) {
        close(fd);
        unlink(m_path.c_str());
        m_path.clear();
        return;
    }
    m_listen = fd;
}

CNamedPipe::~CNamedPipe() {
    if (m_connected >= 0) close(m_connected);
    if (m_listen >= 0) {
        close(m_listen);
        unlink(m_path.c_str());
    }
}

int CNamedPipe::WaitConnect(int milliseconds) {
    if (m_listen < 0) return -1;
    if (m_connected >= 0) return m_connected;
    pollfd p{m_listen, POLLIN, 0};
    int r;
    do {
        r = poll(&p, 1, milliseconds);
    } while (r < 0 && errno == EINTR);
    if (r <= 0) return -1;
    int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return -1;
    // Only a process of our own user may talk to us.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid()) {
        close(fd);
        return -1;
    }
    m_connected = fd;
    return fd;
}

int CNamedPipe::Connect(const std::wstring& name, int timeoutMs) {
    std::string path = SocketPath(name);
    if (path.empty()) return -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) return fd;
        close(fd);
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
