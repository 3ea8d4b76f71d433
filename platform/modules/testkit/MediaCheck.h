#pragma once
// Test-only checks of recorded files through the ffprobe and ffmpeg
// programs (run with an argument vector, never a shell).

#include <cstdint>
#include <string>
#include <vector>

namespace ombrilo::testkit {

struct RunResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};
RunResult RunProgram(const std::vector<std::string>& args);

struct ProbeStream {
    std::string type;   // "video", "audio"
    std::string codec;  // ffprobe's codec_name
    int width = 0, height = 0;
    int sampleRate = 0, channels = 0;
    double duration = -1;  // -1 when ffprobe gives none
    double startTime = 0;
};

struct ProbeResult {
    bool ok = false;
    std::string error;
    std::string formatName;
    double duration = -1;
    std::vector<ProbeStream> streams;
    int Count(const std::string& type) const;
    const ProbeStream* First(const std::string& type) const;
};
ProbeResult Probe(const std::string& path);

// Presentation times (s) of the packets of the first stream of a type, sorted.
std::vector<double> PacketTimes(const std::string& path, const std::string& type);
// The longest step between neighbouring times, counting the steps that end at
// index `from` or later (0 when there are none): a hole in a recording.
double LargestGap(const std::vector<double>& times, size_t from = 0);
// Frames of the first video stream that decode (ffprobe -count_frames).
int DecodedVideoFrames(const std::string& path);
// True when ffmpeg decodes every stream without printing an error.
bool DecodesCleanly(const std::string& path, std::string* errors = nullptr);
// Pixel (x, y) of the frame shown at `seconds`, as 0xAABBGGRR with alpha FF.
bool FrameColorAt(const std::string& path, double seconds, int x, int y, uint32_t& abgr);
// The first audio stream mixed to mono float; false if there is none.
bool DecodeAudioMono(const std::string& path, std::vector<float>& samples, int& rate);
// The strongest frequency of a mono signal, measured over its longest
// stretch without a gap (a loaded sound server drops in silence, which would
// stretch any count of periods); 0 when there is no such stretch. And the RMS
// level of a signal.
double DominantHz(const std::vector<float>& samples, int rate);
double Rms(const std::vector<float>& samples);
// The longest stretch without a gap (5 ms or more of near-silence: what a
// loaded sound server leaves), and the level over it.
void LongestGapFree(const std::vector<float>& samples, int rate, size_t& from, size_t& len);
double GapFreeRms(const std::vector<float>& samples, int rate);

}  // namespace ombrilo::testkit
