#pragma once
// The recording modes: one builder per mode name, the current and the
// previous mode, and the file that keeps every mode's canvas and scene.
#include <functional>
#include <map>
#include <string>
#include <vector>

class IModeBuilder;
class IRecTask;
class IRecSrcMonitor;

class CModeList {
public:
    CModeList() = default;
    ~CModeList();
    CModeList(const CModeList&) = delete;
    CModeList& operator=(const CModeList&) = delete;

    IModeBuilder* Get(const std::wstring& name);
    IModeBuilder* GetCurBuilder();
    std::wstring GetCurName() const { return m_curName; }
    std::wstring GetPrevName() const { return m_prevName; }
    // 0 when there is no entry of that name (nothing changes), else 1.
    int SetCurrent(const std::wstring& name);
    // Adds or replaces the entry; the old builder is released on request.
    IModeBuilder* Set(const std::wstring& name, IModeBuilder* builder, bool releaseOld);
    // The builder of the name, made with a new scene and its default content
    // when absent.
    IModeBuilder* GetOrCreate(const std::wstring& name, int modeType);
    int Clear();

    IRecTask* GetScene(const std::wstring& name);
    IRecTask* GetCurScene();
    std::vector<IRecTask*> GetScenes();
    // Visits every entry (builder possibly null) in name order until the
    // function answers false; 1.
    int ForEach(const std::function<bool(const std::wstring&, IModeBuilder*)>& fn);
    IRecSrcMonitor* GetCurMonitorSource(int sourceType);

    // One change to the matching sources of every mode's scene.
    void SetAudioEnabled(bool on, int sourceType);
    void SetAudioMuted(bool muted, int sourceType);
    void SetAudioVolume(float volume, int sourceType);
    void SetClickAnimate(int button, bool on);
    void SetClickColor(int button, int colour);
    void SetCaptureCursor(bool on);
    void SetMonitorCompatible(bool on);
    void SetCamerasActive(bool on);
    // Hands the camera sources of the named mode to the camera-device
    // manager, which switches them on a worker thread.
    void ActivateCameras(bool active, const std::wstring& name);

    // Writes the file atomically; 0 (with the reason in GetLastError) when
    // the write failed, else 1.
    int Save(const std::wstring& path);
    // 1 when the file was read; 0 when it is missing, or unreadable, in which
    // case it is kept aside under a new name and GetLastError tells the user
    // where.
    int Load(const std::wstring& path);
    const std::wstring& GetLastError() const { return m_lastError; }

private:
    // Ordered by UTF-16 code units, like the names' order in the file.
    struct Utf16Less {
        bool operator()(const std::wstring& a, const std::wstring& b) const;
    };
    std::map<std::wstring, IModeBuilder*, Utf16Less> m_builders;
    std::wstring m_curName;
    std::wstring m_prevName;
    std::wstring m_lastError;
};
