#pragma once
// The capture engine's one entry point: starts and stops libobs and hands out
// scene tasks, sources and outputs.
#include <map>
#include <string>
#include <vector>

#include "engine/EngineTypes.h"

class IRecTask;
class IRecSrc;
class IRecOutput;
class IRecSrcFactory;
class IRecOutFactory;

class ICore {
public:
    virtual bool IsVideoInited() = 0;
    virtual bool IsAudioInited() = 0;
    virtual bool CanUseD3D11() = 0;
    virtual bool Init(bool video, bool audio) = 0;
    virtual bool ResetVideo() = 0;
    virtual bool ResetAudio() = 0;
    virtual bool Shutdown() = 0;

protected:
    ~ICore() = default;
};

class CObsCore final : public ICore {
public:
    CObsCore() = default;
    ~CObsCore();
    CObsCore(const CObsCore&) = delete;
    CObsCore& operator=(const CObsCore&) = delete;

    bool IsVideoInited() override { return videoInited; }
    bool IsAudioInited() override { return audioInited; }
    // There is no Direct3D here; graphics always go through OpenGL.
    bool CanUseD3D11() override { return false; }
    bool Init(bool video, bool audio) override;
    bool ResetVideo() override;
    bool ResetAudio() override;
    bool Shutdown() override;

    CCoreVideoConfig* GetVideoConfig() { return &config; }
    std::string GetLastError() const { return lastError; }
    // The graphics module the last video reset asked for.
    std::string GetGraphicsModule() const { return graphicsModule; }
    // GL_RENDERER of the graphics context (after the first video reset).
    std::string GetRendererName() const { return rendererName; }
    // libobs draws with a CPU rasteriser (llvmpipe and the like).
    bool IsSoftwareRenderer() const { return softwareRenderer; }
    // Colour conversion for the outputs runs on the GPU, unless
    // OMBRILO_GPU_CONVERSION=0 (for benchmarks) asks for the CPU.
    bool UsesGpuConversion() const { return !cpuConversion; }

private:
    bool RunVideoReset();
    bool RunAudioReset();
    bool LoadModules();

    CCoreVideoConfig config;
    std::string lastError;
    bool videoInited = false;
    bool audioInited = false;
    std::string graphicsModule;
    bool rendererKnown = false;
    bool softwareRenderer = false;
    bool cpuConversion = false;
    std::string rendererName;
    void* display = nullptr;  // the X connection libobs renders through
    // The X error handler found at start; libobs's graphics module replaces
    // it and is unloaded at shutdown.
    void* xErrorHandler = nullptr;
    bool xErrorHandlerSaved = false;
};

// Free-standing pieces of the core's start-up.
bool ObsStartupOnly(std::string* error);
bool ObsLoadModulesOnly(std::string* error);
void ObsShutdownOnly();

class CCaptureEngine {
public:
    CCaptureEngine() = default;
    ~CCaptureEngine() { Shutdown(); }
    CCaptureEngine(const CCaptureEngine&) = delete;
    CCaptureEngine& operator=(const CCaptureEngine&) = delete;

    // The process-wide engine (created on first use, shut down at exit).
    static CCaptureEngine* Instance();

    void Init(int mode, bool video, bool audio);
    CCoreVideoConfig* GetVideoConfig();
    void Shutdown();

    // Tasks and outputs still held at Shutdown are freed there, before libobs
    // stops, so every way out of the program releases them alike; freeing one
    // after that only clears the caller's pointer.
    IRecTask* CreateTask();
    void FreeTask(IRecTask** task);
    IRecSrc* CreateSource(int type);
    IRecOutput* CreateOutput(int type);
    void FreeSource(IRecSrc** source);
    void FreeOutput(IRecOutput** output);
    // Device name -> id of the microphones or the system-sound devices, read
    // without creating a source: a source records from its device at once,
    // and a second stream opened and closed on the device can stall the
    // recording's own stream.
    std::map<std::string, std::string> GetAudioDeviceList(bool output);

    // The record the next Init starts from; it keeps the last live values.
    static CCoreVideoConfig& SavedConfig();

    ICore* core = nullptr;
    IRecOutFactory* outFactory = nullptr;
    IRecSrcFactory* srcFactory = nullptr;
    int32_t mode = -1;

private:
    bool shutDown = false;
    bool ReleasedAtShutdown(const void* object) const;

    std::vector<IRecTask*> liveTasks;
    std::vector<IRecOutput*> liveOutputs;
    std::vector<const void*> releasedAtShutdown;
};
