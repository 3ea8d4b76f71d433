#pragma once
// "Webcam": records one camera. The camera is not rebuilt by the memo on the
// main thread: the camera-device manager restores it on its worker and the
// builder puts it into the scene when the restore reports back.
#include <memory>
#include <mutex>

#include "modes/IModeBuilderBase.h"

class IRecSrc;

class CModeBuilderDshow : public IModeBuilderBase {
public:
    CModeBuilderDshow();
    // Takes the camera off the manager's list first.
    ~CModeBuilderDshow() override;

    void SetCameraSource(IRecSrc* camera);
    IRecSrc* GetCameraSource();

    int Save(pugi::xml_node parent) override;
    int ApplyMemo(IMemoRec* memo) override;
    // Completion of the restore, on the main thread.
    virtual int OnCameraRestored();
    int GetModeType() override { return kModeDshow; }
    int ResizeCanvas(int width, int height) override;
    int PrepareRecord(int flag) override { return m_scene ? kModeDone : kModeNotDone; }
    int SetDevice(std::wstring deviceName) override;
    void Screenshot() override {}

    bool CanShowFlow() override { return false; }
    bool CanScreenshot() override { return false; }
    bool CanPaint() override { return false; }
    int HidePreview() override { return 0; }
    int SwitchPaint() override { return 0; }
    // The camera recording window with the scene while recording.
    int ShowModeWindow(int reserved, bool show) override;
    SOUI::HWND GetModeWindow() override { return m_cameraWindow; }

protected:
    // The first remembered camera record, or null.
    IMemoRec* CameraRecord();
    // Queues the restore with the given record.
    void QueueRestore(IMemoRec* record);

    SOUI::HWND m_cameraWindow = 0;
    std::mutex m_cameraLock;
    IRecSrc* m_camera = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// "Container for the webcam window": the scene behind the camera window. It
// always restores a camera and keeps it on top.
class CModeBuidlerCamera : public CModeBuilderDshow {
public:
    ~CModeBuidlerCamera() override;
    int ApplyMemo(IMemoRec* memo) override;
    int OnCameraRestored() override;
    int GetModeType() override { return kModeCamera; }

private:
    // A default record made when the memo had none; owned here.
    IMemoRec* m_defaultRecord = nullptr;
};
