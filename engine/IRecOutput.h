#pragma once
// The engine's recording output and the receiver of its events.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

#include "common/StateUtil.h"
#include "engine/EngineTypes.h"

class IRecOutput;

// Called on the thread on which libobs emits the signal; each call must only
// hand the event over and return promptly, and never free the output.
class IRecOutputRecall {
public:
    virtual ~IRecOutputRecall() = default;
    virtual void OnStarting(IRecOutput* output) = 0;
    virtual void OnStart(IRecOutput* output) = 0;
    virtual void OnPause(IRecOutput* output) = 0;
    virtual void OnUnpause(IRecOutput* output) = 0;
    virtual void OnStopping(IRecOutput* output) = 0;
    virtual void OnStop(IRecOutput* output) = 0;
    virtual void OnFfDeactive(std::string fileName, IRecOutput* output) = 0;
    virtual void OnDeactivate(IRecOutput* output) = 0;
    virtual void OnSuccessSubsection(std::string fileName, IRecOutput* output) = 0;
};

// State bits of an output.
enum RecOutputState : uint32_t {
    kRecStarting = 1,
    kRecActive = 2,
    kRecPaused = 4,
    kRecStopping = 8,
};

class IRecOutput : public CStateUtil {
public:
    ~IRecOutput() override = default;
    virtual bool HasError() = 0;
    virtual std::string GetLastError() = 0;
    virtual bool SetParams(CRecOutputParams params) = 0;
    virtual CRecOutputParams GetParams() = 0;
    virtual uint64_t GetTotalBytes() = 0;
    virtual bool StartTo(std::string path) = 0;
    virtual bool Start() = 0;
    virtual bool Stop(bool force) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual int Reserved1() = 0;
    virtual std::string GetName() = 0;

    void SetRecall(IRecOutputRecall* receiver) { recall.store(receiver); }
    IRecOutputRecall* GetRecall() const { return recall.load(); }

    // Why a recording that ended without an error ended, for the log:
    // empty means the user stopped it. Set by whoever ends it (a limit the
    // output reached itself, a check of the program) before it stops.
    void SetStopReason(const std::string& reason) {
        std::lock_guard<std::mutex> guard(stopReasonLock);
        stopReason = reason;
    }
    std::string GetStopReason() const {
        std::lock_guard<std::mutex> guard(stopReasonLock);
        return stopReason;
    }

private:
    std::atomic<IRecOutputRecall*> recall{nullptr};
    mutable std::mutex stopReasonLock;
    std::string stopReason;
};
