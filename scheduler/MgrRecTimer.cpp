#include "scheduler/MgrRecTimer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "common/AppParams.h"
#include "common/Log.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "core/TextTr.h"
#include "modes/OutRecallOfNormal.h"
#include "modes/XmlValue.h"

namespace ombrilo::scheduler {

namespace {
bool IsDaily(const CTimerDate& d) { return d.m_repeatKind == CTimerDate::kDaily; }

// Whether every field of a task's "date" element is a whole number in its
// range. A field that is not would load as 0 and the task would quietly move
// to another time (or expire).
bool DateFieldsParse(const pugi::xml_node& date) {
    const struct {
        const char* name;
        long low, high;
    } fields[] = {{"year", 1601, 30827},
                  {"month", 1, 12},
                  {"day", 1, 31},
                  {"hour", 0, 23},
                  {"minute", 0, 59},
                  {"second", 0, 59},
                  {"duration", 1, 0xFFFFFFFFL}};
    if (!date) return false;
    for (const auto& f : fields) {
        std::string text = date.attribute(f.name).value();
        if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos) return false;
        long value = std::stol(text);
        if (value < f.low || value > f.high) return false;
    }
    return true;
}

// The same window moved to 1 January 2020, so that only the time of day counts.
CTimerDate OnCommonDay(CTimerDate d) {
    d.m_start.wYear = 2020;
    d.m_start.wMonth = 1;
    d.m_start.wDayOfWeek = 0;
    d.m_start.wDay = 1;
    return d;
}
}  // namespace

CMgrRecTimer::CMgrRecTimer(TimerClock clock, int64_t intervalMs, const std::wstring& logPath)
    : m_schedule(std::make_unique<CTimerTaskMgr>(std::move(clock), intervalMs)) {
    m_schedule->SetCallback([this](const CTimerDate& d, void* p) { OnTimer(d, p); });
    std::wstring path = logPath.empty() ? CAppParams::Instance()->GetTimerLogPath() : logPath;
    // The log lies in the state folder, which nothing else may have made yet.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(StrW2U8(path)).parent_path(), ec);
    Open(path, false);
}

CMgrRecTimer::~CMgrRecTimer() {
    {
        std::lock_guard<std::mutex> g(m_lock);
        SaveLocked();
    }
    m_schedule.reset();
}

SYSTEMTIME CMgrRecTimer::Now() const { return m_schedule->Now(); }

std::wstring CMgrRecTimer::FormatStamp(const SYSTEMTIME& st) {
    wchar_t buf[64];
    std::swprintf(buf, 64, L"%04d%02d%02d_%02d%02d%02d%04d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute,
                  st.wSecond, st.wMilliseconds);
    return buf;
}

int CMgrRecTimer::LoadTasks(const std::wstring& path, COutRecallOfTimer* recall) {
    std::string u8 = StrW2U8(path);
    pugi::xml_document doc;
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_savePath = path;
        m_lastError.clear();
        m_recall = recall;
    }
    bool missing = false;
    std::string aside;
    if (!ombrilo::modes::LoadStoredXml(u8, kMaxRecordFileBytes, "content", doc, &missing, &aside)) {
        // An unusable file was kept aside (and reported), so that the next
        // save does not overwrite what the user may still want back.
        if (!missing) {
            std::lock_guard<std::mutex> g(m_lock);
            m_lastError = StrU82W(aside);
        }
        return 1;
    }
    {
        std::lock_guard<std::mutex> g(m_lock);
        m_loading = true;
    }
    bool copied = false;
    for (pugi::xml_node node : doc.child("content").children("dataRec")) {
        CDataTimerRec rec;
        rec.Load(node);
        if (!DateFieldsParse(node.child("date")) || !rec.m_date.IsSet()) {
            // The file is written again below without it: keep it as it was.
            if (!copied) KeepStoredFileCopy(u8, StoredFileReason::BadRecords);
            copied = true;
            rec.ReleaseBuilder();
            continue;
        }
        CTimerDate date = rec.m_date;
        if (!AddTask(date, rec, recall)) rec.ReleaseBuilder();
    }
    std::lock_guard<std::mutex> g(m_lock);
    m_loading = false;
    // Expired tasks leave the file now, not only at exit.
    SaveLocked();
    return 1;
}

int CMgrRecTimer::SaveTasks(const std::wstring& path) {
    pugi::xml_document doc;
    pugi::xml_node content = doc.append_child("content");
    for (auto& [date, rec] : m_records) rec.Save(content);
    struct Sink : pugi::xml_writer {
        std::string bytes;
        void write(const void* data, size_t size) override { bytes.append(static_cast<const char*>(data), size); }
    } sink;
    doc.save(sink, "\t", pugi::format_default, pugi::encoding_utf8);
    // A failure is logged and told to the user by the saver, once.
    if (!SaveStoredFile(StrW2U8(path), sink.bytes)) {
        m_lastError = path;
        return 0;
    }
    return 1;
}

void CMgrRecTimer::SaveLocked() {
    if (m_loading || m_savePath.empty()) return;
    SaveTasks(m_savePath);
}

std::wstring CMgrRecTimer::GetSavePath() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_savePath;
}

std::wstring CMgrRecTimer::GetLastError() {
    std::lock_guard<std::mutex> g(m_lock);
    return m_lastError;
}

TimerTaskPtr CMgrRecTimer::CreateTask(const CDataTimerRec& rec, COutRecallOfTimer* recall) {
    return std::make_shared<CTaskTimerRec>(rec, recall ? &recall->GetSemaphore() : nullptr, m_road, m_abort);
}

int CMgrRecTimer::AddTask(CTimerDate& date, CDataTimerRec& rec, COutRecallOfTimer* recall) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_records.count(date)) return 0;
    SYSTEMTIME now = Now();
    while (date.CompareSystemTime(now) != 2) {
        if (!IsDaily(date)) {
            // Only a task that expired while the program was not running is
            // logged as such; a new one is refused to its caller.
            if (m_loading) LogFailure(kTimerFailExpired, date, rec);
            return 0;
        }
        date.AddDays(1);
        rec.m_date = date;
    }
    rec.m_date = date;
    TimerTaskPtr task = CreateTask(rec, recall);
    CTimerDate key = date;
    // The schedule may refuse the window (it starts before a running one has
    // ended); then the record is not kept either, so the list never shows a
    // task that will not run.
    if (!m_schedule->Add(key, task)) return 0;
    if (m_records.count(key)) {
        m_schedule->Remove(key);
        return 0;
    }
    date = key;
    rec.m_date = key;
    m_records.emplace(key, rec);
    SaveLocked();
    return 1;
}

bool CMgrRecTimer::CheckConflicts(const CTimerDate& date, const CDataTimerRec& rec, std::list<CTimerDate>& sameName,
                                  std::list<CTimerDate>& overlaps) {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_records.empty()) return false;
    for (const auto& [key, stored] : m_records) {
        const CTimerDate& other = stored.m_date;
        if (stored.m_name == rec.m_name) sameName.push_back(key);
        int c;
        if (IsDaily(other) || IsDaily(date)) {
            c = date.Compare(other);
            bool keep = (c == -2 && !IsDaily(date) && IsDaily(other)) || (c == 2 && IsDaily(date) && !IsDaily(other));
            if (!keep) c = OnCommonDay(date).Compare(OnCommonDay(other));
        } else {
            c = other.Compare(date);
        }
        if (c != -2 && c != 2) overlaps.push_back(key);
    }
    return !sameName.empty() || !overlaps.empty();
}

CDataTimerRec CMgrRecTimer::GetTask(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_records.find(date);
    return it != m_records.end() ? it->second : CDataTimerRec{};
}

CDataTimerRec CMgrRecTimer::GetTaskAt(int index) {
    std::lock_guard<std::mutex> g(m_lock);
    if (index < 0 || size_t(index) >= m_records.size()) return CDataTimerRec{};
    return std::next(m_records.begin(), index)->second;
}

int CMgrRecTimer::GetTaskCount() {
    std::lock_guard<std::mutex> g(m_lock);
    return int(m_records.size());
}

CDataTimerRec CMgrRecTimer::GetRunningTask() {
    CTimerDate running = m_schedule->GetFirstRunningDate();
    if (!running.IsSet()) return CDataTimerRec{};
    return GetTask(running);
}

bool CMgrRecTimer::SetTaskStatus(const CTimerDate& date, const std::wstring& status) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_records.find(date);
    if (it == m_records.end()) return false;
    it->second.m_status = status;
    return true;
}

CDataTimerRec CMgrRecTimer::FinishTask(const CTimerDate& date) {
    std::lock_guard<std::mutex> g(m_lock);
    auto it = m_records.find(date);
    if (it == m_records.end()) return CDataTimerRec{};
    CDataTimerRec done = it->second;
    CTimerDate key = it->first;
    m_records.erase(it);
    if (IsDaily(key)) {
        CTimerDate next = key;
        do {
            next.AddDays(1);
        } while (m_records.count(next));
        CDataTimerRec again = done;
        again.m_status = L"Pending";
        again.m_date = next;
        m_records.emplace(next, again);
    }
    SaveLocked();
    return done;
}

bool CMgrRecTimer::RemoveTask(const CTimerDate& date) {
    CTimerDate key;
    {
        std::lock_guard<std::mutex> g(m_lock);
        auto it = m_records.find(date);
        if (it == m_records.end()) return false;
        key = it->first;
        m_records.erase(it);
        SaveLocked();
    }
    // Outside the manager lock: removing a running task waits for its
    // thread, which ends only after the recording's end has finished the
    // task under that lock.
    return m_schedule->Remove(key);
}

int CMgrRecTimer::LogFailure(int code, const CTimerDate& date, const CDataTimerRec& rec) {
    std::wstring text = FormatStamp(Now()) + L"\n";
    text += L"Task Name: \"" + rec.m_name + L"\"\n";
    text += L"Start time: \"" + FormatStamp(date.m_start) + L"\"\n";
    text += L"Failure Reason:";
    if (code == kTimerFailBusy)
        text += std::wstring(core::TrText(L"“当前有任务正在执行，导致该任务启动失败。”").c_str());
    else if (code == kTimerFailExpired)
        text += std::wstring(core::TrText(L"“客户端未启动，导致任务过期。”").c_str());
    else if (code == kTimerFailNotStarted)
        text += std::wstring(core::TrText(L"“录制未能开始，导致该任务启动失败。”").c_str());
    WriteLine(text);
    return 1;
}

void CMgrRecTimer::OnTimer(const CTimerDate&, void*) {}

}  // namespace ombrilo::scheduler
