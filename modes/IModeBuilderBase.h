#pragma once
// What every mode builder shares: the `mode` element, memo handling, the
// scene's life and the flags a scheduled recording switches off.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "modes/IModeBuilder.h"
#include "modes/MemoTask.h"

class CSysHibernateDisable;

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

    int GetCountdown() const { return m_countdown; }
    void SetCountdown(int on) { m_countdown = on; }
    int GetSettingsAudio() const { return m_settingsAudio; }
    void SetSettingsAudio(int on) { m_settingsAudio = on; }
    std::shared_ptr<CSysHibernateDisable>& KeepAwake() { return m_keepAwake; }
    CMemoTask::TypeFilter& GetDeferredRecords() { return m_deferredRecords; }

protected:
    // A scene to build in: the existing one, else a new engine scene.
    IRecTask* EnsureScene();

    int m_countdown = 1;
    int m_settingsAudio = 1;
    std::shared_ptr<CSysHibernateDisable> m_keepAwake;
    CMemoTask::TypeFilter m_deferredRecords;
};
