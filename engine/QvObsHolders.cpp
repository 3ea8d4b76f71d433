#include "engine/QvObsHolders.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "common/Log.h"

namespace {

std::atomic<int> g_sourceCounter{0};
std::atomic<int> g_outputCounter{0};

std::string NextName(std::atomic<int>& counter, const std::string& id) {
    return id + std::to_string(counter.fetch_add(1));
}

std::vector<std::string> PropertyNames(obs_properties_t* props) {
    std::vector<std::string> names;
    for (obs_property_t* p = obs_properties_first(props); p; obs_property_next(&p)) {
        const char* n = obs_property_name(p);
        names.push_back(n ? n : "");
    }
    return names;
}

// Sources keep every item (duplicate names get 1, 2, ... appended);
// outputs keep the first item of a name.
template <typename T, typename ValueOf>
std::map<std::string, T> ReadList(obs_properties_t* props, const std::string& property, bool keepDuplicates,
                                  ValueOf valueOf) {
    std::map<std::string, T> out;
    if (!props) return out;
    obs_property_t* p = obs_properties_get(props, property.c_str());
    if (p) {
        size_t count = obs_property_list_item_count(p);
        for (size_t i = 0; i < count; ++i) {
            const char* n = obs_property_list_item_name(p, i);
            std::string key = n ? n : "";
            if (out.count(key)) {
                if (!keepDuplicates) continue;
                for (int k = 1;; ++k) {
                    std::string candidate = key + std::to_string(k);
                    if (!out.count(candidate)) {
                        key = candidate;
                        break;
                    }
                }
            }
            out.emplace(key, valueOf(p, i));
        }
    }
    obs_properties_destroy(props);
    return out;
}

// A fresh data object holding one key; Update applies and releases it.
template <typename Setter, typename V>
obs_data_t* OneKey(Setter set, const std::string& key, V value) {
    obs_data_t* d = obs_data_create();
    set(d, key.c_str(), value);
    return d;
}

// Reads one key of a settings object and releases the object.
template <typename T, typename Getter>
T ReadKey(obs_data_t* settings, const std::string& key, Getter get) {
    T value = get(settings, key.c_str());
    obs_data_release(settings);
    return value;
}

// Integers are handed out as their low 32 bits.
int LowInt(obs_data_t* d, const char* key) { return static_cast<int>(static_cast<uint32_t>(obs_data_get_int(d, key))); }
std::string CopyString(obs_data_t* d, const char* key) {
    const char* v = obs_data_get_string(d, key);
    return v ? v : "";
}

int ListInt(obs_property_t* p, size_t i) { return static_cast<int>(obs_property_list_item_int(p, i)); }
double ListDouble(obs_property_t* p, size_t i) { return obs_property_list_item_float(p, i); }
std::string ListString(obs_property_t* p, size_t i) {
    const char* s = obs_property_list_item_string(p, i);
    return s ? s : "";
}

// Merges waiting for the graphics thread, and whether a start or stop of it is
// under way. A start or stop goes first: once it is asked for, no new merge
// queues, so a steady stream of merges cannot keep it waiting.
struct GraphicsThreadLife {
    std::mutex lock;
    std::condition_variable changed;
    int waitingMerges = 0;
    bool changing = false;
};

GraphicsThreadLife& Life() {
    static GraphicsThreadLife life;
    return life;
}

class MergeTurn {
public:
    MergeTurn() {
        std::unique_lock<std::mutex> guard(Life().lock);
        Life().changed.wait(guard, [] { return !Life().changing; });
        ++Life().waitingMerges;
    }
    ~MergeTurn() {
        std::lock_guard<std::mutex> guard(Life().lock);
        if (--Life().waitingMerges == 0) Life().changed.notify_all();
    }
    MergeTurn(const MergeTurn&) = delete;
    MergeTurn& operator=(const MergeTurn&) = delete;
};

// One source and the settings to merge into it, each holding a reference.
struct QueuedMerge {
    obs_source_t* source = nullptr;
    obs_data_t* settings = nullptr;

    QueuedMerge(obs_source_t* s, obs_data_t* d) : source(obs_source_get_ref(s)), settings(d) {
        obs_data_addref(settings);
    }
    QueuedMerge(QueuedMerge&& other) noexcept : source(other.source), settings(other.settings) {
        other.source = nullptr;
        other.settings = nullptr;
    }
    QueuedMerge(const QueuedMerge&) = delete;
    QueuedMerge& operator=(const QueuedMerge&) = delete;
    QueuedMerge& operator=(QueuedMerge&&) = delete;
    ~QueuedMerge() {
        obs_data_release(settings);
        obs_source_release(source);
    }
    void Run() const {
        if (source) obs_source_update(source, settings);
    }
};

// Merges handed to the graphics thread as one task. It holds its own
// references, so a caller that gave up waiting leaves nothing dangling behind.
struct PendingUpdate {
    std::vector<QueuedMerge> merges;
    std::atomic<bool> claimed{false};
    std::mutex lock;
    std::condition_variable doneSignal;
    bool done = false;

    explicit PendingUpdate(std::vector<QueuedMerge> m) : merges(std::move(m)) {}
    // Whoever claims first merges: the graphics thread, or the caller after a
    // long wait.
    void RunOnce() {
        if (claimed.exchange(true)) return;
        for (const QueuedMerge& merge : merges) merge.Run();
        std::lock_guard<std::mutex> guard(lock);
        done = true;
        doneSignal.notify_all();
    }
};

void RunPendingUpdate(void* param) {
    std::unique_ptr<std::shared_ptr<PendingUpdate>> pending(static_cast<std::shared_ptr<PendingUpdate>*>(param));
    (*pending)->RunOnce();
}

bool IsDeferredVideoSource(obs_source_t* source) {
    return (obs_source_get_output_flags(source) & OBS_SOURCE_VIDEO) != 0;
}

// Runs the merges in order where libobs's graphics thread cannot read them
// meanwhile, and returns once they are done.
void MergeOnGraphicsThread(std::vector<QueuedMerge> merges) {
    if (merges.empty()) return;
    if (obs_in_task_thread(OBS_TASK_GRAPHICS)) {
        for (const QueuedMerge& merge : merges) merge.Run();
        return;
    }
    MergeTurn turn;
    // Without video there is no graphics thread to read the settings.
    if (!obs_initialized() || !obs_get_video()) {
        for (const QueuedMerge& merge : merges) merge.Run();
        return;
    }
    auto pending = std::make_shared<PendingUpdate>(std::move(merges));
    obs_queue_task(OBS_TASK_GRAPHICS, RunPendingUpdate, new std::shared_ptr<PendingUpdate>(pending), false);
    std::unique_lock<std::mutex> wait(pending->lock);
    // The graphics thread runs its tasks every frame; a thread stuck for this
    // long is not going to, and merging here beats hanging the caller.
    if (!pending->doneSignal.wait_for(wait, std::chrono::seconds(10), [&] { return pending->done; })) {
        wait.unlock();
        ombrilo::LogLine(ombrilo::LogLevel::Warning, "engine",
                         "graphics thread did not take a settings merge; merged on the caller's thread");
        pending->RunOnce();
    }
}

// Merges held back by an open CSourceUpdateBatch, for the thread that opened it.
struct MergeBatch {
    std::mutex lock;
    std::thread::id owner;
    int depth = 0;
    std::vector<QueuedMerge> queued;
};

MergeBatch& Batch() {
    static MergeBatch batch;
    return batch;
}

bool QueueInBatch(obs_source_t* source, obs_data_t* settings) {
    std::lock_guard<std::mutex> guard(Batch().lock);
    if (Batch().depth == 0 || Batch().owner != std::this_thread::get_id()) return false;
    // The values as they are now: the caller may change or reuse its object
    // once this returns, as it may after a merge done at once.
    obs_data_t* copy = obs_data_create();
    obs_data_apply(copy, settings);
    Batch().queued.emplace_back(source, copy);
    obs_data_release(copy);
    return true;
}

// Hands every held-back merge over; with `source`, only when one of them is
// for that source (the rest keep their order by going along).
void FlushBatch(obs_source_t* source = nullptr) {
    std::vector<QueuedMerge> merges;
    {
        std::lock_guard<std::mutex> guard(Batch().lock);
        if (Batch().queued.empty()) return;
        if (source && std::none_of(Batch().queued.begin(), Batch().queued.end(),
                                   [&](const QueuedMerge& m) { return m.source == source; }))
            return;
        merges.swap(Batch().queued);
    }
    MergeOnGraphicsThread(std::move(merges));
}

// The settings to read `key` of `source` from (a new reference): the last
// held-back merge that sets the key, else the source's own settings. A single
// key read this way needs no hand-over.
obs_data_t* SettingsHolding(obs_source_t* source, const std::string& key) {
    {
        std::lock_guard<std::mutex> guard(Batch().lock);
        for (auto it = Batch().queued.rbegin(); it != Batch().queued.rend(); ++it) {
            if (it->source == source && obs_data_has_user_value(it->settings, key.c_str())) {
                obs_data_addref(it->settings);
                return it->settings;
            }
        }
    }
    return obs_source_get_settings(source);
}

}  // namespace

void UpdateObsSource(obs_source_t* source, obs_data_t* settings) {
    if (!source) return;
    if (!IsDeferredVideoSource(source) || obs_in_task_thread(OBS_TASK_GRAPHICS)) {
        obs_source_update(source, settings);
        return;
    }
    if (QueueInBatch(source, settings)) return;
    std::vector<QueuedMerge> one;
    one.emplace_back(source, settings);
    MergeOnGraphicsThread(std::move(one));
}

obs_data_t* GetObsSourceSettings(obs_source_t* source) {
    if (!source) return nullptr;
    FlushBatch(source);
    return obs_source_get_settings(source);
}

obs_properties_t* GetObsSourceProperties(obs_source_t* source) {
    if (!source) return nullptr;
    FlushBatch(source);
    return obs_source_properties(source);
}

CSourceUpdateBatch::CSourceUpdateBatch() {
    std::lock_guard<std::mutex> guard(Batch().lock);
    if (Batch().depth > 0 && Batch().owner != std::this_thread::get_id()) return;
    Batch().owner = std::this_thread::get_id();
    ++Batch().depth;
    m_open = true;
}

CSourceUpdateBatch::~CSourceUpdateBatch() {
    if (!m_open) return;
    {
        std::lock_guard<std::mutex> guard(Batch().lock);
        if (--Batch().depth > 0) return;
    }
    FlushBatch();
}

CGraphicsThreadChange::CGraphicsThreadChange() {
    // Held-back merges go to the graphics thread that is about to stop, so
    // none is lost and none lands while no thread may take it.
    FlushBatch();
    std::unique_lock<std::mutex> guard(Life().lock);
    Life().changed.wait(guard, [] { return !Life().changing; });
    Life().changing = true;
    Life().changed.wait(guard, [] { return Life().waitingMerges == 0; });
}

CGraphicsThreadChange::~CGraphicsThreadChange() {
    std::lock_guard<std::mutex> guard(Life().lock);
    Life().changing = false;
    Life().changed.notify_all();
}

// ---------------------------------------------------------------- QvObsSrc

QvObsSrc::QvObsSrc(const std::string& sourceId) { Create(sourceId); }

void QvObsSrc::Create(const std::string& newId) {
    id = newId;
    name = NextName(g_sourceCounter, newId);
    obsSource = obs_source_create(id.c_str(), name.c_str(), nullptr, nullptr);
    holdsCreationRef = obsSource != nullptr;
    if (obsSource) obs_source_get_ref(obsSource);  // the holder's own reference
}

QvObsSrc::~QvObsSrc() {
    if (!obsSource) return;
    obs_source_remove(obsSource);
    if (holdsCreationRef) obs_source_release(obsSource);
    obs_source_release(obsSource);
}

void QvObsSrc::Recreate(const std::string& newId) {
    // The old source is removed and let go entirely, so it does not linger in libobs.
    if (obsSource) {
        obs_source_remove(obsSource);
        if (holdsCreationRef) obs_source_release(obsSource);
        obs_source_release(obsSource);
        obsSource = nullptr;
    }
    Create(newId);
}

void QvObsSrc::Remove() {
    if (!obsSource) return;
    obs_source_remove(obsSource);
    if (holdsCreationRef) {
        obs_source_release(obsSource);
        holdsCreationRef = false;
    }
}

QvObsSize QvObsSrc::GetSize() const {
    if (!obsSource) return {};
    FlushBatch(obsSource);
    return {static_cast<int>(obs_source_get_width(obsSource)), static_cast<int>(obs_source_get_height(obsSource))};
}

obs_source_t* QvObsSrc::GetSource() const { return obsSource ? obs_source_get_ref(obsSource) : nullptr; }

void QvObsSrc::Update(obs_data_t* data) {
    obs_source_t* ref = GetSource();
    if (ref) {
        UpdateObsSource(ref, data);
        obs_source_release(ref);
    }
    obs_data_release(data);
}

void QvObsSrc::SetInt(int32_t value, const std::string& key) {
    Update(OneKey(obs_data_set_int, key, static_cast<long long>(value)));
}

void QvObsSrc::SetUInt(const std::string& key, uint32_t value) {
    Update(OneKey(obs_data_set_int, key, static_cast<long long>(value)));
}

void QvObsSrc::SetDouble(const std::string& key, double value) { Update(OneKey(obs_data_set_double, key, value)); }

void QvObsSrc::SetBool(const std::string& key, bool value) { Update(OneKey(obs_data_set_bool, key, value)); }

void QvObsSrc::SetString(const std::string& key, const std::string& value) {
    Update(OneKey(obs_data_set_string, key, value.c_str()));
}

int QvObsSrc::GetInt(const std::string& key) const {
    if (!obsSource) return 0;
    return ReadKey<int>(SettingsHolding(obsSource, key), key, LowInt);
}

bool QvObsSrc::GetBool(const std::string& key) const {
    if (!obsSource) return false;
    return ReadKey<bool>(SettingsHolding(obsSource, key), key, obs_data_get_bool);
}

double QvObsSrc::GetDouble(const std::string& key) const {
    if (!obsSource) return 0.0;
    return ReadKey<double>(SettingsHolding(obsSource, key), key, obs_data_get_double);
}

std::string QvObsSrc::GetString(const std::string& key) const {
    if (!obsSource) return {};
    return ReadKey<std::string>(SettingsHolding(obsSource, key), key, CopyString);
}

std::vector<std::string> QvObsSrc::GetPropertyNames() const {
    if (!obsSource) return {};
    obs_properties_t* props = GetObsSourceProperties(obsSource);
    if (!props) return {};
    auto names = PropertyNames(props);
    obs_properties_destroy(props);
    return names;
}

std::map<std::string, int> QvObsSrc::GetListInt(const std::string& property) const {
    if (!obsSource) return {};
    return ReadList<int>(GetObsSourceProperties(obsSource), property, true, ListInt);
}

std::map<std::string, double> QvObsSrc::GetListDouble(const std::string& property) const {
    if (!obsSource) return {};
    return ReadList<double>(GetObsSourceProperties(obsSource), property, true, ListDouble);
}

std::map<std::string, std::string> QvObsSrc::GetListString(const std::string& property) const {
    if (!obsSource) return {};
    return ReadList<std::string>(GetObsSourceProperties(obsSource), property, true, ListString);
}

std::map<std::string, std::string> QvObsSrc::GetKindListString(const std::string& id, const std::string& property) {
    return ReadList<std::string>(obs_get_source_properties(id.c_str()), property, true, ListString);
}

std::map<std::string, int> QvObsSrc::GetKindListInt(const std::string& id, const std::string& property) {
    return ReadList<int>(obs_get_source_properties(id.c_str()), property, true, ListInt);
}

// ------------------------------------------------------------- QvObsOutput

QvObsOutput::QvObsOutput(const std::string& id) {
    name = NextName(g_outputCounter, id);
    obsOutput = obs_output_create(id.c_str(), name.c_str(), nullptr, nullptr);
}

QvObsOutput::~QvObsOutput() {
    DisconnectAll();
    if (obsOutput) obs_output_release(obsOutput);
}

void QvObsOutput::Recreate(const std::string& id) {
    obs_output_t* old = obsOutput;
    name = NextName(g_outputCounter, id);
    obsOutput = obs_output_create(id.c_str(), name.c_str(), nullptr, nullptr);
    if (old) obs_output_release(old);
}

void QvObsOutput::Connect(const char* signal, signal_callback_t callback, void* data) {
    Connection& c = connections[signal];
    if (c.handler) signal_handler_disconnect(c.handler, c.signal, c.callback, c.data);
    c = Connection{};
    if (!obsOutput) return;
    c = Connection{obs_output_get_signal_handler(obsOutput), signal, callback, data};
    signal_handler_connect_ref(c.handler, c.signal, c.callback, c.data);
}

void QvObsOutput::Disconnect(const std::string& signal) {
    auto it = connections.find(signal);
    if (it == connections.end()) return;
    if (it->second.handler)
        signal_handler_disconnect(it->second.handler, it->second.signal, it->second.callback, it->second.data);
    connections.erase(it);
}

void QvObsOutput::DisconnectAll() {
    for (auto& [signal, c] : connections)
        if (c.handler) signal_handler_disconnect(c.handler, c.signal, c.callback, c.data);
    connections.clear();
}

QvObsSize QvObsOutput::GetSize() const {
    if (!obsOutput) return {};
    return {static_cast<int>(obs_output_get_width(obsOutput)), static_cast<int>(obs_output_get_height(obsOutput))};
}

std::string QvObsOutput::GetLastError() const {
    const char* e = obsOutput ? obs_output_get_last_error(obsOutput) : nullptr;
    return e ? e : "";
}

void QvObsOutput::SetMixers() {
    if (obsOutput) obs_output_set_mixers(obsOutput, 1);
}

bool QvObsOutput::IsActive() const { return obsOutput && obs_output_active(obsOutput); }
bool QvObsOutput::IsPaused() const { return obsOutput && obs_output_paused(obsOutput); }
bool QvObsOutput::Start() { return obsOutput && obs_output_start(obsOutput); }

bool QvObsOutput::Stop(bool force) {
    if (!obsOutput) return false;
    if (force)
        obs_output_force_stop(obsOutput);
    else
        obs_output_stop(obsOutput);
    return true;
}

bool QvObsOutput::Pause(bool pause) {
    if (!obsOutput) return false;
    if (pause)
        obs_output_pause(obsOutput, true);
    else if (obs_output_paused(obsOutput))
        obs_output_pause(obsOutput, false);
    return obs_output_paused(obsOutput);
}

uint64_t QvObsOutput::GetTotalBytes() const { return obsOutput ? obs_output_get_total_bytes(obsOutput) : 0; }

obs_output_t* QvObsOutput::GetOutput() const { return obsOutput ? obs_output_get_ref(obsOutput) : nullptr; }

void QvObsOutput::Update(obs_data_t* data) {
    if (obsOutput) obs_output_update(obsOutput, data);
    obs_data_release(data);
}

void QvObsOutput::SetInt(const std::string& key, int32_t value) {
    Update(OneKey(obs_data_set_int, key, static_cast<long long>(value)));
}

void QvObsOutput::SetDouble(const std::string& key, double value) { Update(OneKey(obs_data_set_double, key, value)); }

void QvObsOutput::SetBool(const std::string& key, bool value) { Update(OneKey(obs_data_set_bool, key, value)); }

void QvObsOutput::SetString(const std::string& key, const std::string& value) {
    Update(OneKey(obs_data_set_string, key, value.c_str()));
}

int QvObsOutput::GetInt(const std::string& key) const {
    if (!obsOutput) return 0;
    return ReadKey<int>(obs_output_get_settings(obsOutput), key, LowInt);
}

bool QvObsOutput::GetBool(const std::string& key) const {
    if (!obsOutput) return false;
    return ReadKey<bool>(obs_output_get_settings(obsOutput), key, obs_data_get_bool);
}

double QvObsOutput::GetDouble(const std::string& key) const {
    if (!obsOutput) return 0.0;
    return ReadKey<double>(obs_output_get_settings(obsOutput), key, obs_data_get_double);
}

std::string QvObsOutput::GetString(const std::string& key) const {
    if (!obsOutput) return {};
    return ReadKey<std::string>(obs_output_get_settings(obsOutput), key, CopyString);
}

std::vector<std::string> QvObsOutput::GetPropertyNames() const {
    if (!obsOutput) return {};
    obs_properties_t* props = obs_output_properties(obsOutput);
    if (!props) return {};
    auto names = PropertyNames(props);
    obs_properties_destroy(props);
    return names;
}

std::map<std::string, int> QvObsOutput::GetListInt(const std::string& property) const {
    if (!obsOutput) return {};
    return ReadList<int>(obs_output_properties(obsOutput), property, false, ListInt);
}

std::map<std::string, double> QvObsOutput::GetListDouble(const std::string& property) const {
    if (!obsOutput) return {};
    return ReadList<double>(obs_output_properties(obsOutput), property, false, ListDouble);
}

std::map<std::string, std::string> QvObsOutput::GetListString(const std::string& property) const {
    if (!obsOutput) return {};
    return ReadList<std::string>(obs_output_properties(obsOutput), property, false, ListString);
}
