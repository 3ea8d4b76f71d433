// The quality, frame-rate and output-resolution catalogues of CAppParams.
#include "common/AppParams.h"
#include "core/QualityInfo.h"
#include "core/TextTr.h"
#include "core/VideoResolution.h"

using ombrilo::core::TrText;

const std::vector<CQualityInfo>& CAppParams::GetQualityList() {
    static std::vector<CQualityInfo> list;
    if (list.empty()) {
        list = {
            {0, L"NoLoss", TrText(L"原画"), L"original_painting", 5},
            {1, L"LowLoss", TrText(L"超清"), L"fhd", 4},
            {2, L"High", TrText(L"高清（推荐）"), L"hd", 3},
            {3, L"Normal", TrText(L"标清"), L"sd", 2},
            {4, L"Low", TrText(L"流畅"), L"smooth", 1},
        };
    }
    return list;
}

CQualityInfo CAppParams::FindQuality(const std::wstring& name) {
    for (const auto& q : GetQualityList())
        if (q.key == name || q.label == name) return q;
    return CQualityInfo();
}

const std::map<int32_t, std::wstring>& CAppParams::GetFpsList() {
    static const std::map<int32_t, std::wstring> fps = {{5, L"5fps"},   {10, L"10fps"},  {15, L"15fps"},
                                                        {20, L"20fps"}, {25, L"25fps"},  {30, L"30fps"},
                                                        {60, L"60fps"}, {120, L"120fps"}};
    return fps;
}

const std::map<int32_t, CVideoResolution>& GetVideoResolutionTable() {
    static std::map<int32_t, CVideoResolution> table;
    if (table.empty()) {
        table[-1] = {-1, 0.0f, -1, -1, TrText(L"自适应录制内容（推荐）"), L"self_adaptation"};
        table[0] = {0, 0.5f, 0, 0, L"1/2 of Adaptive", L"1/2self_adaptation"};
        // Key 2 is 680x480 (not 640x480): stored settings and usage reports
        // carry that key and text, so it stays as it is.
        const int fixed[][2] = {{480, 360},   {680, 480},   {800, 600},   {1024, 768},
                                {1920, 1080}, {1920, 1200}, {2048, 1024}, {2560, 1440}};
        for (int i = 0; i < 8; ++i) {
            std::wstring text = std::to_wstring(fixed[i][0]) + L"x" + std::to_wstring(fixed[i][1]);
            table[i + 1] = {i + 1, 0.0f, fixed[i][0], fixed[i][1], text, text};
        }
    }
    return table;
}

void CVideoResolution::OutputSize(int canvasWidth, int canvasHeight, int& outWidth, int& outHeight) const {
    if (id == -1) {
        outWidth = outHeight = -1;
    } else if (id == 0) {
        outWidth = static_cast<int>(static_cast<float>(canvasWidth) * scale);
        outHeight = static_cast<int>(static_cast<float>(canvasHeight) * scale);
    } else {
        outWidth = width;
        outHeight = height;
    }
}
