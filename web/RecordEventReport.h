#pragma once
// The usage event after a finished recording (kind "1"). The handler of a
// finished file gathers the facts from the file entry, the mode builder and
// the settings; this class turns them into the event.
#include <string>
#include <vector>

#include "web/CodeData.h"

struct RecordDoneFacts {
    int modeType = 0;     // 0 full screen ... 6 audio
    int canvasWidth = 0;  // the mode builder's canvas
    int canvasHeight = 0;
    int resolutionId = -1;        // preset id: -1 adaptive, 0 half, 1+ fixed
    float resolutionScale = 1.f;  // the preset's scale (0.5 for id 0)
    std::wstring resolutionKey;   // "self_adaptation", "1/2self_adaptation", ...
    std::wstring videoFormat;     // "video_format" as stored
    std::wstring qualityKey;      // "NoLoss", "LowLoss", "High", "Normal", "Low"
    int videoFps = 25;
    double audioQuality = 0;  // kbit/s
    int audioSampleRate = 44100;
    int compatMonitor = 0;   // "compat_monitorCompatabe"
    int enableHardcore = 0;  // "compat_enableHardcore"
    std::wstring durationText;
    int watermarkEnable = 0;  // "wtmark_enable"
    struct Watermark {
        int memoType = 0;  // 4 image, 5 text
        bool timeEnable = false;
    };
    std::vector<Watermark> watermarks;
};

class CRecordEventReport {
public:
    // Sends the event when reporting is on; false when it is off.
    bool ReportRecordDone(const RecordDoneFacts& facts);
    static CCodeData BuildRecordDone(const RecordDoneFacts& facts);
    static std::wstring ModeTypeName(int modeType);
    static std::wstring QualityValue(const std::wstring& qualityKey);
};
