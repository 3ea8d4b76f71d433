#include "shell/LoadingPipeServer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

#include "common/Log.h"
#include "common/PathUtil.h"

namespace {
constexpr int kStepMs = 100;
constexpr int kPeekSize = 1024;

int64_t NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace

CLoadingPipeServer& CLoadingPipeServer::Instance() {
    static CLoadingPipeServer server;
    return server;
}

CLoadingPipeServer::CLoadingPipeServer() : m_pipe(std::make_unique<CNamedPipe>(kLoadingPipeName)) {}

CLoadingPipeServer::~CLoadingPipeServer() {
    EndSplash();
    if (m_client >= 0) close(m_client);
}

int CLoadingPipeServer::Launch(const std::wstring& resourceDir, const std::wstring& program) {
    std::wstring exe = program;
    if (exe.empty()) {
        std::wstring dir;
        GetExeDir(dir);
        exe = dir + L"/" + kLoadingProgram;
    }
    auto splash = std::make_unique<CChildProcess>();
    const int rc = splash->Create(
        exe, {L"--pipename", kLoadingPipeName, L"--pid", std::to_wstring(getpid()), L"--resoure_dir", resourceDir},
        false);
    if (rc != 0) return rc;
    m_splash = std::move(splash);

    // The greeting must arrive whole, as exactly five bytes, within the
    // budget; anything else ends the splash.
    // Each step ends early when the splash connects or writes, so that a
    // prompt greeting does not wait out the rest of the step.
    bool greeted = false;
    ssize_t seen = 0;
    const int64_t deadline = NowMs() + m_handshakeMs;
    while (!greeted && !m_splash->Wait(false, nullptr)) {
        const int64_t left = deadline - NowMs();
        if (left < 1) break;
        const int64_t stepEnd = NowMs() + std::min<int64_t>(kStepMs, left);
        auto rest = [stepEnd] { return static_cast<int>(std::max<int64_t>(0, stepEnd - NowMs())); };
        bool news = false;
        if (m_client < 0 && m_pipe) {
            m_client = m_pipe->WaitConnect(rest());
            news = m_client >= 0;
        }
        if (m_client >= 0) {
            if (!news) {
                pollfd p{m_client, POLLIN, 0};
                (void)poll(&p, 1, rest());
            }
            char buf[kPeekSize];
            const ssize_t n = recv(m_client, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
            if (n == kLoadingGreetingSize && std::memcmp(buf, kLoadingGreeting, kLoadingGreetingSize) == 0) {
                (void)recv(m_client, buf, kLoadingGreetingSize, 0);
                greeted = true;
                break;
            }
            if (n > seen) seen = n, news = true;
        }
        // Nothing new (a wrong or partial greeting stays readable, a closed
        // pipe too): the step is waited out.
        if (!news) std::this_thread::sleep_for(std::chrono::milliseconds(rest()));
    }
    if (!greeted) {
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "shell", "the loading splash did not greet in time");
        m_splash->Terminate();
        m_splash->Wait(true, nullptr);
        if (m_client >= 0) close(m_client), m_client = -1;
    }
    return 0;
}

void CLoadingPipeServer::Write(const std::string& line) {
    if (m_client < 0) return;
    // A splash that went away must not take us down with SIGPIPE.
    (void)send(m_client, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void CLoadingPipeServer::SendProgress(int percent) {
    Write("progress:" + std::to_string(std::clamp(percent, 0, 100)) + "\n");
}

void CLoadingPipeServer::SendState(const std::string& text) { Write("state:" + text + "\n"); }

void CLoadingPipeServer::SendExit() {
    Write("exit:\n");
    EndSplash();
    if (m_client >= 0) close(m_client), m_client = -1;
}

void CLoadingPipeServer::EndSplash() {
    if (!m_splash) return;
    // A splash that hangs must not hold the start-up: wait a bounded time.
    if (!m_splash->WaitFor(m_exitWaitMs, nullptr)) {
        m_splash->Terminate();
        m_splash->Wait(true, nullptr);
    }
    m_splash.reset();
}

int LaunchLoadingHelper(const std::wstring& resourceDir) { return CLoadingPipeServer::Instance().Launch(resourceDir); }
