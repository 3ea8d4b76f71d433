#pragma once
// The server end of the loading splash: starts the splash program, waits for
// its greeting on the pipe, tells it the start-up progress and ends it.
#include <memory>
#include <string>

#include "common/ChildProcess.h"

// The greeting the splash writes first: exactly five bytes.
inline constexpr char kLoadingGreeting[] = "OMBLD";
inline constexpr int kLoadingGreetingSize = 5;
inline constexpr const wchar_t* kLoadingPipeName = L"\\\\.\\pipe\\Ombrilo";
// The splash program beside the recorder.
inline constexpr const wchar_t* kLoadingProgram = L"VexoSetupLoading";

class CLoadingPipeServer {
public:
    static CLoadingPipeServer& Instance();
    ~CLoadingPipeServer();
    CLoadingPipeServer(const CLoadingPipeServer&) = delete;
    CLoadingPipeServer& operator=(const CLoadingPipeServer&) = delete;

    // 0 started (whatever the handshake gave), kChildErrStart or
    // kChildErrNotFound. program: empty for the one beside the recorder.
    int Launch(const std::wstring& resourceDir, const std::wstring& program = std::wstring());
    void SendProgress(int percent);
    void SendState(const std::string& text);
    // "exit:", then waits a bounded time for the splash to end and kills it
    // when it did not.
    void SendExit();

    // Milliseconds the handshake may take, and the wait after "exit:".
    void SetTimeouts(int handshakeMs, int exitWaitMs) {
        m_handshakeMs = handshakeMs;
        m_exitWaitMs = exitWaitMs;
    }
    bool IsConnected() const { return m_client >= 0; }
    pid_t GetSplashPid() const { return m_splash ? m_splash->GetPid() : 0; }

private:
    CLoadingPipeServer();
    void Write(const std::string& line);
    void EndSplash();

    std::unique_ptr<CNamedPipe> m_pipe;
    std::unique_ptr<CChildProcess> m_splash;
    int m_client = -1;
    int m_handshakeMs = 5000;
    int m_exitWaitMs = 3000;
};

// Launches the splash program with its resource folder.
int LaunchLoadingHelper(const std::wstring& resourceDir);
