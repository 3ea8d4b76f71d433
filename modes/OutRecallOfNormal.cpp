#include "modes/OutRecallOfNormal.h"

#include <sys/stat.h>

#include <ctime>

#include "common/Log.h"
#include "common/MgrMainThreadTask.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"
#include "engine/CaptureEngine.h"
#include "engine/media/MCFFMpegFilePlus.h"
#include "modes/ModeRecordHost.h"

using ombrilo::modes::ModeRecordHost;

namespace {

void UpdateUI() {
    if (IModeRecordHost* host = ModeRecordHost()) host->UpdateModeUI();
}

const char* ModeTypeName(int type) {
    switch (type) {
        case 0: return "Full Screen";
        case 1: return "Window Recording";
        case 2: return "Custom";
        case 3: return "Webcam";
        case 4: return "Camera";
        case 5: return "Split-screen Recording";
        case 6: return "Audio";
        default: return "unknown";
    }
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
            m_started = std::chrono::steady_clock::now();
            LogStart();
            UpdateUI();
            return 0;
        },
        false);
}

void COutRecallOfNormal::LogStart() const {
    const CCoreVideoConfig* video = CCaptureEngine::Instance()->GetVideoConfig();
    int width = video ? video->baseWidth : 0, height = video ? video->baseHeight : 0;
    if (m_params.scaleWidth > 0 && m_params.scaleHeight > 0) width = m_params.scaleWidth, height = m_params.scaleHeight;
    const int fps = video && video->fpsDen ? int(video->fpsNum / video->fpsDen) : 0;
    ombrilo::LogFormat(
        ombrilo::LogLevel::Info, "modes", "recording started: mode %s, file %s, container %s, %s, %dx%d, %d fps",
        ModeTypeName(m_modeType), m_params.path.c_str(), m_params.subsectionExt.c_str(),
        m_params.needVideo ? (m_params.hwEncode ? "hardware encoding asked" : "software encoding") : "audio only",
        width, height, fps);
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
    const uint64_t bytes = output ? output->GetTotalBytes() : 0;
    const std::string reason = output ? output->GetStopReason() : std::string();
    HandOver(
        [this, failed, error, bytes, reason] {
            const double seconds =
                m_started ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *m_started).count() : 0.0;
            if (failed)
                ombrilo::LogFormat(ombrilo::LogLevel::Error, "modes", "recording failed: mode %s, file %s: %s",
                                   ModeTypeName(m_modeType), m_params.path.c_str(), error.c_str());
            else
                ombrilo::LogFormat(ombrilo::LogLevel::Info, "modes",
                                   "recording stopped: file %s, %.1f s, %llu bytes, reason: %s", m_params.path.c_str(),
                                   seconds, static_cast<unsigned long long>(bytes),
                                   !m_started       ? "ended before it started"
                                   : reason.empty() ? "stopped"
                                                    : reason.c_str());
            m_started.reset();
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
            ombrilo::LogFormat(ombrilo::LogLevel::Info, "modes", "recording split: part %s finished, the next begins",
                               fileName.c_str());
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
