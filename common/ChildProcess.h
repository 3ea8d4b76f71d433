#pragma once
// One child program started from an argument vector (never through a shell),
// and the server end of the program's named pipe (a Unix domain socket).
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr int kChildErrStart = -22;     // command line too long, or any other start failure
constexpr int kChildErrNotFound = -23;  // the program or file was not found

class CChildProcess {
public:
    CChildProcess() = default;
    // Waits for a started child to end first.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    // Starts program with args (each passed as one argument, unquoted and
    // unsplit). The child gets SIGTERM when the starting thread ends (the
    // parent-death signal follows the thread), so start long-lived children
    // from the main thread. hidden has no meaning for X clients and is
    // ignored. 0, kChildErrStart or kChildErrNotFound.
    int Create(const std::wstring& program, const std::vector<std::wstring>& args, bool hidden);
    // "open": runs file itself when it is an executable, else hands it to
    // xdg-open (args then do not apply).
    int ShellOpen(const std::wstring& file, const std::vector<std::wstring>& args, bool hidden);
    // With waitForever false the test does not block. True with the exit code
    // once the child has ended (128 + signal for a killed child), or at once
    // when there is no child.
    bool Wait(bool waitForever, int* exitCode);
    bool WaitFor(int milliseconds, int* exitCode);
    bool Terminate();
    void CloseProcess();
    // Descriptors the child gets as standard input / output and error; -1
    // leaves ours.
    void SetInputHandle(int fd) { m_stdin = fd; }
    void SetOutputHandle(int fd) { m_stdout = fd; }

    const std::wstring& GetCommandLine() const { return m_cmdLine; }
    pid_t GetPid() const { return m_pid; }

private:
    int Spawn(const std::vector<std::string>& argv);

    std::wstring m_cmdLine;
    int m_stdin = -1;
    int m_stdout = -1;
    pid_t m_pid = 0;
    bool m_ended = false;
    int m_exitCode = 0;
};

// Server end of a named pipe: a listening Unix domain socket named after the
// pipe's last name part in the user's private runtime folder
// ($XDG_RUNTIME_DIR, else a private folder under $TMPDIR), e.g.
// "\\.\pipe\Ombrilo" -> $XDG_RUNTIME_DIR/Ombrilo. Byte stream, local only,
// one client at a time. The Windows mode and size arguments are accepted for
// the callers' sake; only maxInstances (backlog) is used.
class CNamedPipe {
public:
    explicit CNamedPipe(const std::wstring& name, uint32_t openMode = 0, uint32_t pipeMode = 0,
                        uint32_t maxInstances = 1, uint32_t outBufferSize = 10240, uint32_t inBufferSize = 10240,
                        uint32_t defaultTimeout = 0, void* securityAttributes = nullptr);
    ~CNamedPipe();
    CNamedPipe(const CNamedPipe&) = delete;
    CNamedPipe& operator=(const CNamedPipe&) = delete;

    // The connected socket once a client is in, else the listening socket;
    // -1 when the pipe could not be created.
    int GetHandle() const { return m_connected >= 0 ? m_connected : m_listen; }
    // Waits up to milliseconds for a client; returns the connected socket
    // (read and write on it), -1 when none came. Nothing stays pending.
    int WaitConnect(int milliseconds);
    const std::string& GetPath() const { return m_path; }

    // The socket path of a pipe name; empty without a usable runtime folder.
    static std::string SocketPath(const std::wstring& name);
    // Client side (the other program): connects, retrying until the time-out.
    static int Connect(const std::wstring& name, int timeoutMs);

private:
    int m_listen = -1;
    int m_connected = -1;
    std::string m_path;
};
