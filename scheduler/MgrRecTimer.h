#pragma once
// Owner of everything scheduled: the task records keyed by their window, the
// schedule that runs them, the task file and the failure log.
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/FileLog.h"
#include "scheduler/DataTimerRec.h"
#include "scheduler/ITimerRecordRoad.h"
#include "scheduler/TaskTimerRec.h"
#include "scheduler/TimerTaskMgr.h"

class COutRecallOfTimer;

namespace ombrilo::scheduler {

class CMgrRecTimer : public CFileLog {
public:
    // logPath empty: the data folder's "timer-log.txt".
    explicit CMgrRecTimer(TimerClock clock = {}, int64_t intervalMs = CTimerTaskMgr::kDefaultInterval,
                          const std::wstring& logPath = {});
    // Saves the tasks, then ends the schedule (running tasks are stopped and
    // their threads joined).
    virtual ~CMgrRecTimer();
    CMgrRecTimer(const CMgrRecTimer&) = delete;
    CMgrRecTimer& operator=(const CMgrRecTimer&) = delete;

    // Reads the task file and adds every record with a set window; from then
    // on every add, remove and finish saves the file. A damaged file is kept
    // aside. 1.
    int LoadTasks(const std::wstring& path, COutRecallOfTimer* recall);
    // Writes every record in key order, atomically; 1, or 0 when the write
    // failed.
    int SaveTasks(const std::wstring& path);
    // 1 added; 0 refused (the window collides with a stored or running one,
    // or a once window has already begun, which is logged). A refused
    // record is not kept.
    int AddTask(CTimerDate& date, CDataTimerRec& rec, COutRecallOfTimer* recall);
    bool CheckConflicts(const CTimerDate& date, const CDataTimerRec& rec, std::list<CTimerDate>& sameName,
                        std::list<CTimerDate>& overlaps);
    CDataTimerRec GetTask(const CTimerDate& date);
    // An empty record for an index outside the map (it can shrink between a
    // list's count and its row requests).
    CDataTimerRec GetTaskAt(int index);
    int GetTaskCount();
    CDataTimerRec GetRunningTask();
    bool SetTaskStatus(const CTimerDate& date, const std::wstring& status);
    CDataTimerRec FinishTask(const CTimerDate& date);
    bool RemoveTask(const CTimerDate& date);
    int LogFailure(int code, const CTimerDate& date, const CDataTimerRec& rec);
    void OnTimer(const CTimerDate& date, void* param);

    CTimerTaskMgr& GetSchedule() { return *m_schedule; }
    // The timer receiver given to LoadTasks; the dialog adds with it.
    COutRecallOfTimer* GetTimerRecall() const { return m_recall; }
    // The path every change is saved to (empty until LoadTasks).
    std::wstring GetSavePath();
    // Why the last save or load went wrong; empty when it did not.
    std::wstring GetLastError();

    static std::wstring FormatStamp(const SYSTEMTIME& st);

    // The road the recording runs of later added tasks take.
    void SetRoad(ITimerRecordRoad* road) { m_road = road; }
    // Shut-down: every task's wait ends at once and no further hand-over to
    // the UI thread runs, so the schedule can end without the UI thread.
    void AbortRuns() { m_abort->aborted.store(true); }

protected:
    // The task that runs a record; the recording run unless a test has
    // its own.
    virtual TimerTaskPtr CreateTask(const CDataTimerRec& rec, COutRecallOfTimer* recall);
    void SaveLocked();
    SYSTEMTIME Now() const;

    std::mutex m_lock;
    std::map<CTimerDate, CDataTimerRec> m_records;
    std::unique_ptr<CTimerTaskMgr> m_schedule;
    std::wstring m_savePath;
    std::wstring m_lastError;
    bool m_loading = false;
    ITimerRecordRoad* m_road = nullptr;
    COutRecallOfTimer* m_recall = nullptr;
    std::shared_ptr<CTimerRunAbort> m_abort = std::make_shared<CTimerRunAbort>();
};

}  // namespace ombrilo::scheduler
