#pragma once
// What the run of a scheduled recording needs of the recording road, on the
// UI thread. The scheduled-recording manager answers it over the recording
// controller; tests answer it with a road of their own.
#include "scheduler/DataTimerRec.h"

namespace ombrilo::scheduler {

// Failure codes of the log.
constexpr int kTimerFailBusy = -2;        // another recording was being made
constexpr int kTimerFailExpired = -1;     // the window passed while the program was not running
constexpr int kTimerFailNotStarted = -3;  // the recording could not be started

class ITimerRecordRoad {
public:
    virtual ~ITimerRecordRoad() = default;
    // A recording is being started or made (the current output starting or active).
    virtual bool IsRecording() = 0;
    // The timer receiver attributes the output's events to this window.
    virtual void SetCurrentTask(const CTimerDate& date) = 0;
    // The timer receiver's finish: the manager finishes the current task,
    // the end signal is released once and the task list refreshed.
    virtual void FinishCurrentTask() = 0;
    virtual int LogFailure(int code, const CTimerDate& date, const CDataTimerRec& rec) = 0;
    // Switches to the record's mode under the scheduler's name and starts the
    // recording without a countdown; false when no recording was started.
    virtual bool StartTaskRecord(CDataTimerRec& rec) = 0;
    // Stops the current recording (started by the timer).
    virtual void StopTaskRecord() = 0;
};

}  // namespace ombrilo::scheduler
