#pragma once
// What every mode builder shares: the `mode` element, memo handling, the
// scene's life and the flags a scheduled recording switches off.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "common/DesktopTypes.h"
#include "engine/EngineTypes.h"
#include "modes/IModeBuilder.h"
#include "modes/MemoTask.h"

class CSysHibernateDisable;

// A new recording's first file and the base name of its split parts.
struct RecordFileNames {
    std::wstring path;
    std::wstring name;
};
RecordFileNames MakeRecordFileNames(const std::wstring& dir, const std::wstring& stamp, const std::wstring& ext);

class IModeBuilderBase : public IModeBuilder {
public:
    IModeBuilderBase() = default;
    // Takes the watermarks out of the scene, then releases memo and scene.
    ~IModeBuilderBase() override;
    IModeBuilderBase(const IModeBuilderBase&) = delete;
    IModeBuilderBase& operator=(const IModeBuilderBase&) = delete;

    int Save(pugi::xml_node parent) override;
    int Load(pugi::xml_node node) override;
    // 0 for a null memo; else rebuilds the scene from it and sizes the canvas.
    int ApplyMemo(IMemoRec* memo) override;
    IMemoRec* UpdateMemo() override;
    IMemoRec* GetMemo() override { return m_memo; }
    void SetMemo(IMemoRec* memo) override { m_memo = memo; }
    void SetScene(IRecTask* scene) override { m_scene = scene; }
    IRecTask* GetScene() override { return m_scene; }
    void SetOutput(IRecOutput* output) override { m_output = output; }
    IRecOutput* GetOutput() override { return m_output; }
    std::pair<int, int> GetCanvasSize() override { return {m_canvasWidth, m_canvasHeight}; }
    int SetDevice(std::wstring deviceName) override { return kModeDone; }
    // Start/stop and pause/resume of the mode's output.
    int SetRecord(int start) override;
    int SetPause(int pause) override;
    // 101 ready, -1 when the output folder cannot be made.
    virtual int PrepareOutput();
    // An image watermark whose file is gone would be left out silently: the
    // user is told once, when the recording starts.
    void TellMissingWatermarks();
    // 100 without an output, 102 when it is not recording, 101 stopped.
    virtual int StopRecord();
    // 100 skipped, 101 the settings' audio sources are in the scene.
    virtual int AddAudioSources();

    int GetCountdown() const { return m_countdown; }
    void SetCountdown(int on) { m_countdown = on; }
    int GetSettingsAudio() const { return m_settingsAudio; }
    void SetSettingsAudio(int on) { m_settingsAudio = on; }
    std::shared_ptr<CSysHibernateDisable>& KeepAwake() { return m_keepAwake; }
    CMemoTask::TypeFilter& GetDeferredRecords() { return m_deferredRecords; }

protected:
    bool IsRecording() const;
    // Grabs a desktop area, or for null the whole desktop, into a new
    // screenshot file of the output folder and flashes what was grabbed. A
    // failed save is told to the user. 0 when saved.
    int SaveScreenshot(const CRecRect* area);
    // The next screenshot file of the output folder, which is made when
    // missing; empty without a host or an output folder.
    std::wstring PrepareScreenshotPath();
    void ReportScreenshotFailed();
    // A scene to build in: the existing one, else a new engine scene.
    IRecTask* EnsureScene();

    int m_countdown = 1;
    int m_settingsAudio = 1;
    std::shared_ptr<CSysHibernateDisable> m_keepAwake;
    CMemoTask::TypeFilter m_deferredRecords;
};
