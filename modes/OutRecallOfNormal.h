#pragma once
// Receivers of the output's events. The events come on libobs's threads and
// are handed to the main thread: "starting", a finished file and a finished
// segment synchronously (the output's thread waits), the others posted.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "common/CappedSemaphore.h"
#include "engine/IRecOutput.h"

class CMgrMainThreadTask;

class COutRecallOfNormal : public IRecOutputRecall {
public:
    COutRecallOfNormal();
    ~COutRecallOfNormal() override;
    COutRecallOfNormal(const COutRecallOfNormal&) = delete;
    COutRecallOfNormal& operator=(const COutRecallOfNormal&) = delete;

    void OnStarting(IRecOutput* output) override;
    void OnStart(IRecOutput* output) override;
    void OnPause(IRecOutput* output) override;
    void OnUnpause(IRecOutput* output) override;
    void OnStopping(IRecOutput* output) override;
    void OnStop(IRecOutput* output) override;
    void OnFfDeactive(std::string fileName, IRecOutput* output) override;
    void OnDeactivate(IRecOutput* output) override;
    void OnSuccessSubsection(std::string fileName, IRecOutput* output) override;

    // Main thread.
    void SetParams(const CRecOutputParams& params) { m_params = params; }
    // The mode type of the recording, for the log.
    void SetModeType(int type) { m_modeType = type; }
    const CRecOutputParams& GetParams() const { return m_params; }
    std::wstring GetFilePath() const { return m_filePath; }
    std::wstring GetDurationText() const { return m_durationText; }
    void SetDurationText(const std::wstring& text) { m_durationText = text; }
    // Queues fn on the main thread behind every event already handed over.
    void Post(std::function<void()> fn);
    // Forgets the events not yet handled (shut-down: their outputs go).
    void DropPending();

    // The finished-file handler's work on a file; exposed for the list's
    // sake and for tests.
    static bool DescribeFile(const std::wstring& path, struct CRecordedFileInfo& out);

protected:
    void HandOver(std::function<int()> handler, bool sync);
    void LogStart() const;

    CRecOutputParams m_params;
    int m_modeType = -1;
    std::optional<std::chrono::steady_clock::time_point> m_started;
    std::wstring m_filePath;
    std::wstring m_durationText;
    CMgrMainThreadTask* m_uiTask = nullptr;
};

// The receiver of a scheduled recording: it also marks the scheduler's task
// running, finishes it at the end and wakes the scheduler's thread, which
// waits on the semaphore until the recording is over.
class ITimerTaskSink {
public:
    virtual ~ITimerTaskSink() = default;
    virtual void SetTaskRunning() = 0;  // on libobs's thread
    virtual void FinishTask() = 0;
    virtual void RefreshListAsync() = 0;
};

class COutRecallOfTimer : public COutRecallOfNormal {
public:
    COutRecallOfTimer() = default;
    ~COutRecallOfTimer() override;

    void OnStarting(IRecOutput* output) override;
    void OnDeactivate(IRecOutput* output) override;

    void SetSink(ITimerTaskSink* sink);
    ITimerTaskSink* GetSink();
    // Count 0, maximum 1: a second release before the wait is ignored.
    CCappedSemaphore& GetSemaphore() { return m_semaphore; }
    int FinishTask();

private:
    std::mutex m_lock;
    ITimerTaskSink* m_sink = nullptr;
    CCappedSemaphore m_semaphore{0, 1};
};
