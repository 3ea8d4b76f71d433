#include "modes/OutRecallOfNormal.h"

#include <sys/stat.h>

#include <ctime>

#include "common/MgrMainThreadTask.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"
#include "engine/media/MCFFMpegFilePlus.h"
#include "modes/ModeRecordHost.h"

using ombrilo::modes::ModeRecordHost;

namespace {

void UpdateUI() {
    if (IModeRecordHost* host = ModeRecordHost()) host->UpdateModeUI();
}

}  // namespace

// The time reads zero before the first recording as after each one: the
// windows show it during the countdown, before the output has started.
COutRecallOfNormal::COutRecallOfNormal()
    : m_durationText(FormatDuration(0, false)), m_uiTask(new CMgrMainThreadTask()) {}

COutRecallOfNormal::~COutRecallOfNormal() { delete m_uiTask; }

void COutRecallOfNormal::HandOver(std::function<int()> handler, bool sync) {
    m_uiTask->AddTask([handler = std::move(handler)](int, int, int) { return handler(); }, 0, 0, 0, sync);
}

void COutRecallOfNormal::Post(std::function<void()> fn) {
    HandOver(
        [fn = std::move(fn)] {
            fn();
            return 0;
        },
        false);
}

void COutRecallOfNormal::DropPending() { m_uiTask->ClearAll(); }

void COutRecallOfNormal::OnStarting(IRecOutput*) {
    HandOver(
        [this] {
            m_durationText = FormatDuration(0, false);
            UpdateUI();
            return 0;
        },
        true);
}

void COutRecallOfNormal::OnStart(IRecOutput*) {
    HandOver(
        [this] {
            m_filePath = SStrFromUtf8(m_params.path);
            UpdateUI();
            return 0;
        },
        false);
}

void COutRecallOfNormal::OnPause(IRecOutput*) {
    HandOver([] { return UpdateUI(), 0; }, false);
}
void COutRecallOfNormal::OnUnpause(IRecOutput*) {
    HandOver([] { return UpdateUI(), 0; }, false);
}
void COutRecallOfNormal::OnStopping(IRecOutput*) {
    HandOver([] { return UpdateUI(), 0; }, false);
}

void COutRecallOfNormal::OnStop(IRecOutput* output) {
    // Read while the output tells it: by the time the main thread gets here
    // the output may have been freed (a failed start's stop comes late).
    const bool failed = output && output->HasError();
    const std::string error = failed ? output->GetLastError() : std::string();
    HandOver(
        [this, failed, error] {
            UpdateUI();
            IModeRecordHost* host = ModeRecordHost();
            if (host && failed) host->OnRecordError(SStrFromUtf8(error));
            m_durationText = FormatDuration(0, false);
            return 0;
        },
        false);
}

bool COutRecallOfNormal::DescribeFile(const std::wstring& path, CRecordedFileInfo& out) {
    out = CRecordedFileInfo();
    out.path = path;
    MCFFMpegFilePlus probe;
    std::unique_ptr<MCMediaInfo> info = probe.Open(StrW2U8(path).c_str());
    out.probed = info && info->duration >= 0;
    out.seconds = out.probed ? uint64_t(info->duration) : 0;
    // A file the probe cannot read is still the user's recording: it is
    // listed with an unknown duration.
    out.time = FormatDuration(out.probed ? int32_t(out.seconds) : -1, false);
    struct stat st {};
    if (stat(StrW2U8(path).c_str(), &st) != 0) return false;
    std::tm t{};
    localtime_r(&st.st_mtime, &t);
    wchar_t date[64];
    swprintf(date, 64, L"%04d/%02d/%02d/ %02d:%02d:%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
             t.tm_min, t.tm_sec);
    out.date = date;
    out.size = FormatFileSize(uint64_t(st.st_size));
    return true;
}

void COutRecallOfNormal::OnFfDeactive(std::string fileName, IRecOutput*) {
    HandOver(
        [this, fileName] {
            UpdateUI();
            m_filePath = SStrFromUtf8(fileName);
            CRecordedFileInfo file;
            IModeRecordHost* host = ModeRecordHost();
            if (DescribeFile(m_filePath, file) && host) host->AddRecordedFile(file);
            return 0;
        },
        true);
}

void COutRecallOfNormal::OnDeactivate(IRecOutput* output) {
    HandOver(
        [output] {
            if (IModeRecordHost* host = ModeRecordHost()) host->OnRecordEnded(output);
            return 0;
        },
        false);
}

void COutRecallOfNormal::OnSuccessSubsection(std::string fileName, IRecOutput*) {
    HandOver(
        [this, fileName] {
            m_filePath = SStrFromUtf8(fileName);
            UpdateUI();
            return 0;
        },
        true);
}

COutRecallOfTimer::~COutRecallOfTimer() { m_semaphore.Release(); }

void COutRecallOfTimer::SetSink(ITimerTaskSink* sink) {
    std::lock_guard<std::mutex> g(m_lock);
    m_sink = sink;
}

ITimerTaskSink* COutRecallOfTimer::GetSink() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_sink;
}

// The sink is called under the lock, so that SetSink(nullptr) waits for a
// call in progress before its owner goes.
void COutRecallOfTimer::OnStarting(IRecOutput* output) {
    COutRecallOfNormal::OnStarting(output);
    std::lock_guard<std::mutex> g(m_lock);
    if (m_sink) {
        m_sink->SetTaskRunning();
        m_sink->RefreshListAsync();
    }
}

void COutRecallOfTimer::OnDeactivate(IRecOutput* output) {
    COutRecallOfNormal::OnDeactivate(output);
    FinishTask();
}

int COutRecallOfTimer::FinishTask() {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_sink) m_sink->FinishTask();
    m_semaphore.Release();
    if (m_sink) m_sink->RefreshListAsync();
    return 1;
}
