#pragma once
// Owners of one libobs source or output each. A holder names its object
// uniquely for the process and keeps its references exactly as long as it lives.
#include <obs.h>

#include "engine/EngineTypes.h"

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

using QvObsSize = CRecSize;

// obs_source_update made safe against libobs's graphics thread. libobs merges
// the new values into a source's settings on the calling thread, while the
// graphics thread reads those settings in a video source's deferred update; a
// merge that replaces a text value can free the text being read. For a video
// source the merge therefore runs on the graphics thread, and the caller waits
// for it (so a read right after sees the new values).
void UpdateObsSource(obs_source_t* source, obs_data_t* settings);

// While one is open, UpdateObsSource on the thread that opened it holds video
// sources' merges back; the outermost batch's end hands them to the graphics
// thread as one task and waits once, instead of once per merge (restoring
// many scenes in a row). Batches nest; one opened on another thread while a
// batch is open changes nothing. Reading a source's settings through the two
// functions below, or a video reset, hands them over early.
class CSourceUpdateBatch final {
public:
    CSourceUpdateBatch();
    ~CSourceUpdateBatch();
    CSourceUpdateBatch(const CSourceUpdateBatch&) = delete;
    CSourceUpdateBatch& operator=(const CSourceUpdateBatch&) = delete;

private:
    bool m_open = false;
};

// obs_source_get_settings / obs_source_properties that see every merge asked
// for before, held back or not.
obs_data_t* GetObsSourceSettings(obs_source_t* source);
obs_properties_t* GetObsSourceProperties(obs_source_t* source);

// Held while libobs's graphics thread is started or stopped (video reset,
// shutdown): such a stop waits for merges already queued to it, and a merge
// asked for meanwhile waits until the thread is up again or gone.
class CGraphicsThreadChange final {
public:
    CGraphicsThreadChange();
    ~CGraphicsThreadChange();
    CGraphicsThreadChange(const CGraphicsThreadChange&) = delete;
    CGraphicsThreadChange& operator=(const CGraphicsThreadChange&) = delete;
};

class QvObsSrc final {
public:
    explicit QvObsSrc(const std::string& id);
    ~QvObsSrc();
    QvObsSrc(const QvObsSrc&) = delete;
    QvObsSrc& operator=(const QvObsSrc&) = delete;

    virtual void Recreate(const std::string& id);
    virtual void Remove();

    std::string GetName() const { return name; }
    std::string GetId() const { return id; }
    QvObsSize GetSize() const;
    // A new reference, which the caller releases.
    obs_source_t* GetSource() const;
    // Borrowed pointer to the held source.
    obs_source_t* Get() const { return obsSource; }

    void SetInt(int32_t value, const std::string& key);
    void SetUInt(const std::string& key, uint32_t value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key) const;
    int GetInt2(const std::string& key) const { return GetInt(key); }
    bool GetBool(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    std::string GetString(const std::string& key) const;

    std::vector<std::string> GetPropertyNames() const;
    std::map<std::string, int> GetListInt(const std::string& property) const;
    std::map<std::string, double> GetListDouble(const std::string& property) const;
    std::map<std::string, std::string> GetListString(const std::string& property) const;
    // The same list of a source kind, read without creating a source.
    static std::map<std::string, std::string> GetKindListString(const std::string& id, const std::string& property);
    static std::map<std::string, int> GetKindListInt(const std::string& id, const std::string& property);

private:
    void Create(const std::string& newId);
    void Update(obs_data_t* data);

    std::string name;
    std::string id;
    obs_source_t* obsSource = nullptr;
    bool holdsCreationRef = false;
};

class QvObsOutput final {
public:
    struct Connection {
        signal_handler_t* handler = nullptr;
        const char* signal = nullptr;
        signal_callback_t callback = nullptr;
        void* data = nullptr;
    };

    explicit QvObsOutput(const std::string& id);
    ~QvObsOutput();
    QvObsOutput(const QvObsOutput&) = delete;
    QvObsOutput& operator=(const QvObsOutput&) = delete;

    virtual void Recreate(const std::string& id);
    virtual void Remove() {}

    void Connect(const char* signal, signal_callback_t callback, void* data);
    void Disconnect(const std::string& signal);
    void DisconnectAll();
    size_t ConnectionCount() const { return connections.size(); }

    std::string GetName() const { return name; }
    QvObsSize GetSize() const;
    std::string GetLastError() const;
    void SetMixers();
    bool IsActive() const;
    bool IsPaused() const;
    bool Start();
    bool Stop(bool force);
    bool Pause(bool pause);
    uint64_t GetTotalBytes() const;
    // A new reference, which the caller releases.
    obs_output_t* GetOutput() const;
    // Borrowed pointer to the held output.
    obs_output_t* Get() const { return obsOutput; }

    void SetInt(const std::string& key, int32_t value);
    void SetDouble(const std::string& key, double value);
    void SetBool(const std::string& key, bool value);
    void SetString(const std::string& key, const std::string& value);
    int GetInt(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    std::string GetString(const std::string& key) const;

    std::vector<std::string> GetPropertyNames() const;
    std::map<std::string, int> GetListInt(const std::string& property) const;
    std::map<std::string, double> GetListDouble(const std::string& property) const;
    std::map<std::string, std::string> GetListString(const std::string& property) const;

private:
    void Update(obs_data_t* data);

    std::map<std::string, Connection> connections;
    std::string name;
    obs_output_t* obsOutput = nullptr;
};
