#pragma once
// The file output over the "ffmpeg_output" module: settings keys from the
// recording parameters, start/stop/pause, and the output's signals.
#include <obs.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "engine/IRecOutput.h"
#include "engine/QvObsHolders.h"

namespace ombrilo::engine {
// "vbr", "abr" or "cqp" for an encoder of the codec.
std::string ChooseRateControl(bool hardware, int codecId);
// Quantiser for "cqp"; quality 5 and above take the last row, below 1 the first.
int CqpQuality(int quality);
// Quantiser range for "vbr"; out-of-range quality is clamped to 1..5.
void VbrRange(int quality, int& qmin, int& qmax);
// kbit/s for "abr", computed in 64 bits so large sizes do not wrap.
int32_t AbrBitrate(uint32_t fpsNum, uint32_t fpsDen, int quality, int width, int height);
int32_t GopSize(uint32_t fpsNum, uint32_t fpsDen);
// Hardware encoders to try, in order: VA-API, NVENC, then Quick Sync and AMF
// only with their runtimes.
std::vector<std::string> HwEncoderCandidates(int codecId, bool amf, bool qsv = true);
// Intel's media runtime (oneVPL or the older Media SDK) loads.
bool IsQsvRuntimeUsable();
// Opens the named encoder as a recording to url at that size would; false
// when it does not open (no device, no driver).
bool TestEncoder(const std::string& url, const std::string& name, int fps, int quality, int width, int height);
// The first hardware encoder for url's container that opens; empty for none.
std::string PickHwEncoder(const std::string& url, int width, int height, int fps, int quality);
// Whether any hardware H.264 encoder opens on this machine (asked once).
bool HasUsableHwEncoder();
}  // namespace ombrilo::engine

class CObsffmpegRecOutput : public IRecOutput {
public:
    CObsffmpegRecOutput();
    ~CObsffmpegRecOutput() override;
    CObsffmpegRecOutput(const CObsffmpegRecOutput&) = delete;
    CObsffmpegRecOutput& operator=(const CObsffmpegRecOutput&) = delete;
    static CObsffmpegRecOutput* Create() { return new CObsffmpegRecOutput(); }

    // The flag word is changed from the main thread and from signal handlers.
    void Set(uint32_t mask) override;
    void Add(uint32_t bits) override;
    void Remove(uint32_t bits) override;
    bool Has(uint32_t bits) const override;

    bool HasError() override;
    std::string GetLastError() override;
    bool SetParams(CRecOutputParams params) override;
    CRecOutputParams GetParams() override;
    uint64_t GetTotalBytes() override;
    bool StartTo(std::string path) override;
    bool Start() override;
    bool Stop(bool force) override;
    bool Pause() override;
    bool Resume() override;
    int Reserved1() override { return 0; }
    std::string GetName() override;

    bool ConfigureForUrl(const std::string& url);
    void ApplyRateControl(int quality, int width, int height);
    bool IsAmfRuntimeUsable();
    bool TestEncoder(const std::string& url, const std::string& encoder, int fps, int quality, int width, int height);
    std::string PickHwEncoder(const std::string& url, int width, int height, int fps, int quality);
    bool SetVideoWatermark(bool add, const std::string& path);
    bool SetAudioWatermark(bool add, const std::string& path);
    void ApplyGopAndMixers();

    std::string GetRateControl() const { return rateControl; }
    bool IsHwEncoderUsed() const { return hwEncoderUsed; }
    QvObsOutput* GetHolder() { return output; }

private:
    static void OnStartingSignal(void* data, calldata_t* cd);
    static void OnStartSignal(void* data, calldata_t* cd);
    static void OnPauseSignal(void* data, calldata_t* cd);
    static void OnUnpauseSignal(void* data, calldata_t* cd);
    static void OnStopSignal(void* data, calldata_t* cd);
    static void OnStoppingSignal(void* data, calldata_t* cd);
    static void OnDeactivateSignal(void* data, calldata_t* cd);
    static void OnFfDeactiveSignal(void* data, calldata_t* cd);
    static void OnSuccessSubsectionSignal(void* data, calldata_t* cd);
    static void OnFfOpenSignal(void* data, calldata_t* cd);
    static void OnLimitReachedSignal(void* data, calldata_t* cd);
    static void OnNeedCanvasSignal(void* data, calldata_t* cd);
    // Takes this output's files out of the recording journal.
    void UnjournalFiles(const std::string* only);

    void SetResult(int64_t code, const std::string& text);
    // From the output's call for the canvas until it has stopped (the stop signal).
    void HoldCanvasOnce();
    void ReleaseCanvasOnce();
    // From the start until the stop of a recording with video: either road
    // takes its frames and clock from libobs at the full rate. Sound alone
    // holds it only while it starts, pauses or resumes.
    void HoldFullRateOnce();
    void ReleaseFullRateOnce();

    std::string rateControl = "vbr";
    bool hwEncoderUsed = false;
    QvObsOutput* output = nullptr;
    CRecOutputParams params;
    std::atomic<bool> canvasHeld{false};
    std::atomic<bool> fullRateHeld{false};

    mutable std::mutex flagLock;
    mutable std::mutex resultLock;
    int64_t resultCode = 0;
    std::string resultError;
    // Files of this output named in the recording journal.
    std::mutex journalLock;
    std::vector<std::string> journaled;
};
