#include "web/RecordEventReport.h"

#include "common/StrConv.h"
#include "web/BLLEventReport.h"

std::wstring CRecordEventReport::ModeTypeName(int modeType) {
    switch (modeType) {
        case 0: return L"full_screen";
        case 1: return L"application_window";
        case 2: return L"custom_area";
        case 3: return L"camera";
        case 5: return L"multiple_screen";
        case 6: return L"sound";
        default: return L"other";
    }
}

std::wstring CRecordEventReport::QualityValue(const std::wstring& key) {
    if (key == L"NoLoss") return L"original_painting";
    if (key == L"LowLoss") return L"fhd";
    if (key == L"High") return L"hd";
    if (key == L"Normal") return L"sd";
    if (key == L"Low") return L"smooth";
    return L"";
}

CCodeData CRecordEventReport::BuildRecordDone(const RecordDoneFacts& f) {
    CCodeData data;
    data.SetWindow(L"");
    data.SetButton(L"");
    data.SetType(L"process");

    std::wstring custom;
    if (f.resolutionId == -1)
        custom = FormatString(L"%dx%d", f.canvasWidth, f.canvasHeight);
    else if (f.resolutionId == 0)
        custom = FormatString(L"%dx%d", static_cast<int>(f.canvasWidth * f.resolutionScale),
                              static_cast<int>(f.canvasHeight * f.resolutionScale));

    int time = 0, pic = 0, text = 0;
    if (f.watermarkEnable) {
        for (const auto& w : f.watermarks) {
            if (w.memoType == 4)
                ++pic;
            else if (w.memoType == 5)
                ++(w.timeEnable ? time : text);
        }
    }

    data.SetExt(L"function_module", ModeTypeName(f.modeType));
    data.SetExt(L"output_format", f.videoFormat);
    data.SetExt(L"video_quality", QualityValue(f.qualityKey));
    data.SetExt(L"video_resolution", f.resolutionKey);
    data.SetExt(L"custom_resolution", custom);
    data.SetExt(L"frame_rate", FormatString(L"%dfps", f.videoFps));
    data.SetExt(L"sampling_rate", FormatString(L"%dHz", f.audioSampleRate));
    // LC_NUMERIC stays "C", so the decimal point never follows the locale.
    data.SetExt(L"audio_quality", FormatString(L"%fkbps", f.audioQuality));
    data.SetExt(L"compatibility_mode", f.compatMonitor ? L"1" : L"0");
    data.SetExt(L"coding_acceleration", f.enableHardcore ? L"1" : L"0");
    data.SetExt(L"recording_time", f.durationText);
    data.SetExt(L"watermark", FormatString(L"time(%d)、pic(%d)、text(%d)", time, pic, text));
    return data;
}

bool CRecordEventReport::ReportRecordDone(const RecordDoneFacts& facts) {
    CBLLEventReport* report = CBLLEventReport::Instance();
    if (!report->IsEnabled()) return false;
    report->Send(L"1", BuildRecordDone(facts));
    return true;
}
