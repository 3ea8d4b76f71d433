#pragma once
// A recording mode: owns its scene and the memo of that scene, sizes the
// canvas, runs the step before a recording and starts/stops the output.
#include <string>
#include <utility>

#include "modes/IModeUI.h"
#include "modes/IModeWtmrk.h"
#include "modes/IXmlObject.h"

class IMemoRec;
class IRecTask;
class IRecOutput;

// Mode types.
enum ModeType : int {
    kModeFullscreen = 0,
    kModeWindow = 1,
    kModeCrop = 2,
    kModeDshow = 3,
    kModeCamera = 4,
    kModeVarious = 5,
    kModeVoice = 6,
};

// Answer codes of mode operations.
constexpr int kModeNotDone = 100;
constexpr int kModeDone = 101;
constexpr int kModeRefused = 102;

class IModeBuilder : public IXmlObject, public IModeWtmrk, public IModeUI {
public:
    // The `mode` element: canvas size and type, and the memo when there is one.
    int Save(pugi::xml_node parent) override = 0;
    int Load(pugi::xml_node node) override = 0;
    // Rebuilds the scene from `memo`; a concrete mode builds its default
    // scene for null.
    virtual int ApplyMemo(IMemoRec* memo) = 0;
    // Replaces the memo by a snapshot of the scene (watermarks taken out).
    virtual IMemoRec* UpdateMemo() = 0;
    virtual IMemoRec* GetMemo() = 0;
    // The previous memo is not released.
    virtual void SetMemo(IMemoRec* memo) = 0;
    // The previous scene is not released.
    virtual void SetScene(IRecTask* scene) = 0;
    virtual IRecTask* GetScene() = 0;
    virtual void SetOutput(IRecOutput* output) = 0;
    virtual IRecOutput* GetOutput() = 0;
    virtual int GetModeType() = 0;
    // 0 x 0 asks for the size of what the mode captures; the engine canvas
    // follows. 1 when the canvas changed.
    virtual int ResizeCanvas(int width, int height) = 0;
    virtual std::pair<int, int> GetCanvasSize() = 0;
    virtual void Screenshot() = 0;
    // The step before a recording: 101 ready, 100 not ready, or a dialog's
    // answer. `flag` 0: the user just chose the mode; 1: a re-check.
    virtual int PrepareRecord(int flag) = 0;
    virtual int SetDevice(std::wstring deviceName) = 0;
    virtual int SetRecord(int start) = 0;
    virtual int SetPause(int pause) = 0;

protected:
    IMemoRec* m_memo = nullptr;
    IRecTask* m_scene = nullptr;
    IRecOutput* m_output = nullptr;
    int m_canvasWidth = 0;
    int m_canvasHeight = 0;
};
