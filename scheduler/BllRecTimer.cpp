#include "scheduler/BllRecTimer.h"

#include "common/AppParams.h"
#include "common/Log.h"
#include "core/BllMain.h"
#include "core/RecordCtrl.h"
#include "engine/IRecOutput.h"
#include "modes/IModeBuilderBase.h"
#include "scheduler/DlgOptionTimerTask.h"
#include "uikit/ModalWndStack.h"

namespace ombrilo::scheduler {

CBllRecTimer::CBllRecTimer(TimerClock clock, int64_t intervalMs, const std::wstring& logPath)
    : CMgrRecTimer(std::move(clock), intervalMs, logPath),
      m_adapter(new CAdpaterTimerTask),
      m_uiTask(std::make_unique<CMgrMainThreadTask>()) {
    m_adapter->SetManager(this);
    SetRoad(this);
}

CBllRecTimer::~CBllRecTimer() {
    Shutdown();
    m_adapter->SetManager(nullptr);
    m_adapter->Release();
}

int CBllRecTimer::Attach(CRecordCtrl* ctrl, COutRecallOfTimer* recall, const std::wstring& taskPath) {
    m_ctrl = ctrl;
    m_recall = recall;
    if (m_recall) m_recall->SetSink(this);
    return LoadTasks(taskPath.empty() ? CAppParams::Instance()->GetTimerQueuePath() : taskPath, recall);
}

void CBllRecTimer::Shutdown() {
    if (m_shutDown) return;
    m_shutDown = true;
    std::list<TimerTaskPtr> running;
    if (GetSchedule().GetRunning(running) && IsRecording()) StopTaskRecord();
    AbortRuns();
    GetSchedule().StopLoop();
    if (m_recall) m_recall->SetSink(nullptr);
    // Jobs still queued for the UI thread would reach this object.
    m_uiTask->ClearAll();
}

void CBllRecTimer::SetTaskRunning() {
    CTimerDate current;
    {
        std::lock_guard<std::mutex> g(m_currentLock);
        current = m_current;
    }
    if (current.IsSet()) SetTaskStatus(current, L"Running");
}

void CBllRecTimer::FinishTask() {
    CTimerDate current;
    {
        // One finish per run: a late second end of the same output finds
        // nothing to finish.
        std::lock_guard<std::mutex> g(m_currentLock);
        current = m_current;
        m_current.Reset();
    }
    if (current.IsSet()) CMgrRecTimer::FinishTask(current);
}

void CBllRecTimer::RefreshListAsync() {
    CAdpaterTimerTask* adapter = m_adapter;
    m_uiTask->AddTask(
        [adapter](int, int, int) {
            adapter->notifyDataSetChanged();
            return 0;
        },
        0, 0, 0, false);
}

bool CBllRecTimer::IsRecording() {
    if (!m_ctrl) return false;
    IModeBuilder* builder = m_ctrl->GetModeList()->GetCurBuilder();
    IRecOutput* output = builder ? builder->GetOutput() : nullptr;
    return output && (output->Has(kRecStarting) || output->Has(kRecActive));
}

void CBllRecTimer::SetCurrentTask(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_currentLock);
    m_current = date;
}

void CBllRecTimer::FinishCurrentTask() {
    if (m_recall) {
        m_recall->FinishTask();
    } else {
        FinishTask();
        RefreshListAsync();
    }
}

int CBllRecTimer::LogFailure(int code, const CTimerDate& date, const CDataTimerRec& rec) {
    return CMgrRecTimer::LogFailure(code, date, rec);
}

bool CBllRecTimer::StartTaskRecord(CDataTimerRec& rec) {
    // A hand-edited file can name a mode without a builder: nothing to record.
    if (!m_ctrl || !rec.m_builder) return false;
    IModeBuilder* builder = rec.m_builder;
    CModalWndStack::Instance()->CloseAll();
    m_ctrl->GetModeList()->Set(CTaskTimerRec::kModeName, builder, false);
    if (auto* base = dynamic_cast<IModeBuilderBase*>(builder)) {
        // No countdown, no audio sources from the settings: the task's
        // scene says what it records.
        base->SetCountdown(0);
        base->SetSettingsAudio(0);
    }
    builder->ApplyMemo(builder->GetMemo());
    builder->ResizeCanvas(0, 0);
    CBllMain* bll = CBllMain::Existing();
    if (bll && bll->GetSetting()->wtmark_enable) {
        bll->GetWtmrkMgr()->ApplyTo(builder);
        auto [w, h] = builder->GetCanvasSize();
        builder->ShowWatermarks(builder->GetScene(), w, h, true);
    }
    m_ctrl->SwitchMode(CTaskTimerRec::kModeName);
    m_ctrl->SetRecord(1, 1);
    IRecOutput* output = builder->GetOutput();
    bool started = output && (output->Has(kRecStarting) || output->Has(kRecActive));
    if (!started) LogFormat(LogLevel::Warning, "scheduler", "scheduled recording did not start");
    return started;
}

void CBllRecTimer::StopTaskRecord() {
    if (m_ctrl) m_ctrl->SetRecord(0, 1);
}

namespace {
std::unique_ptr<CBllRecTimer>& Slot() {
    static std::unique_ptr<CBllRecTimer> slot;
    return slot;
}
}  // namespace

void InstallScheduler() {
    CRecordCtrl::SetSchedulerInit([](CRecordCtrl& ctrl, COutRecallOfTimer& recall) {
        if (!Slot()) Slot() = std::make_unique<CBllRecTimer>();
        Slot()->Attach(&ctrl, &recall);
    });
}

void ShutdownScheduler() {
    if (!Slot()) return;
    Slot()->Shutdown();
    Slot().reset();
}

CBllRecTimer* GetTimerManager() { return Slot().get(); }

SOUI::SMcAdapterBaseEx* GetTimerTaskAdapter() { return Slot() ? Slot()->GetAdapter() : nullptr; }

void RunTimerTaskDialog(SOUI::HWND owner) {
    if (!Slot()) return;
    SDlgOptionTimerTask dlg(Slot()->GetAdapter());
    dlg.DoModal(owner);
}

std::wstring GetTimerLogLastText() { return Slot() ? Slot()->GetLastText() : std::wstring(); }

}  // namespace ombrilo::scheduler
