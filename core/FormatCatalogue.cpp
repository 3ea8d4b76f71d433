// The output-format catalogue of CAppParams, GetFormatInfo and the encoder
// sample rates of the audio formats.
#include <cwctype>
#include <filesystem>
#include <initializer_list>
#include <map>

#include "common/AppParams.h"
#include "common/PathUtil.h"
#include "core/FormatInfo.h"
#include "core/TextTr.h"
#include "engine/media/MCCodecCaps.h"

using ombrilo::core::TrText;

namespace {

std::wstring Upper(const std::wstring& s) {
    std::wstring out = s;
    for (auto& c : out) c = static_cast<wchar_t>(std::towupper(c));
    return out;
}

struct Entry {
    const wchar_t* name;
    int32_t id;
    int32_t kind;
    bool selectable;
    bool supported;
};

// Catalogue order decides which entry a partial name finds.
const Entry kEntries[] = {
    {L"MP4", 101, FORMAT_KIND_VIDEO, true, true},    {L"AVI", 107, FORMAT_KIND_VIDEO, true, true},
    {L"MKV", 110, FORMAT_KIND_VIDEO, true, true},    {L"WMV", 116, FORMAT_KIND_VIDEO, true, true},
    {L"FLV", 108, FORMAT_KIND_VIDEO, true, true},    {L"F4V", 105, FORMAT_KIND_VIDEO, false, false},
    {L"SWF", 114, FORMAT_KIND_VIDEO, false, false},  {L"GIF", 109, FORMAT_KIND_VIDEO, true, true},
    {L"OGV", 106, FORMAT_KIND_VIDEO, false, false},  {L"MOV", 111, FORMAT_KIND_VIDEO, true, true},
    {L"M4V", 121, FORMAT_KIND_VIDEO, false, false},  {L"ASF", 120, FORMAT_KIND_VIDEO, false, false},
    {L"VOB", 115, FORMAT_KIND_VIDEO, false, false},  {L"MXF", 128, FORMAT_KIND_VIDEO, false, false},
    {L"WEBM", 104, FORMAT_KIND_VIDEO, false, false}, {L"MPG", 112, FORMAT_KIND_VIDEO, false, false},
    {L"WTV", 117, FORMAT_KIND_VIDEO, true, true},    {L"MPEG", 118, FORMAT_KIND_VIDEO, false, false},
    {L"TS", 123, FORMAT_KIND_VIDEO, false, false},   {L"MTS", 124, FORMAT_KIND_VIDEO, false, false},
    {L"M2T", 125, FORMAT_KIND_VIDEO, false, false},  {L"M2TS", 126, FORMAT_KIND_VIDEO, false, false},
    {L"3GP", 102, FORMAT_KIND_VIDEO, false, false},  {L"3GPP", 103, FORMAT_KIND_VIDEO, false, false},
    {L"PPT", 132, FORMAT_KIND_VIDEO, false, false},  {L"DV", 127, FORMAT_KIND_VIDEO, false, false},
    {L"RMVB", 113, FORMAT_KIND_VIDEO, false, false}, {L"RM", 119, FORMAT_KIND_VIDEO, false, false},
    {L"M2V", 122, FORMAT_KIND_VIDEO, false, false},  {L"QLV", 129, FORMAT_KIND_VIDEO, false, false},
    {L"QSV", 130, FORMAT_KIND_VIDEO, false, false},  {L"KUX", 131, FORMAT_KIND_VIDEO, false, false},
    {L"JPEG", 503, FORMAT_KIND_IMAGE, true, true},   {L"JPG", 502, FORMAT_KIND_IMAGE, true, true},
    {L"PNG", 501, FORMAT_KIND_IMAGE, true, true},    {L"BMP", 504, FORMAT_KIND_IMAGE, true, true},
    {L"MP3", 0, FORMAT_KIND_AUDIO, true, true},      {L"WAV", 1, FORMAT_KIND_AUDIO, true, true},
    {L"OGG", 2, FORMAT_KIND_AUDIO, true, true},      {L"FLAC", 3, FORMAT_KIND_AUDIO, true, true},
    {L"MP2", 4, FORMAT_KIND_AUDIO, false, true},     {L"M4A", 5, FORMAT_KIND_AUDIO, true, true},
    {L"M4R", 6, FORMAT_KIND_AUDIO, false, true},     {L"AC3", 7, FORMAT_KIND_AUDIO, false, true},
    {L"AMR", 8, FORMAT_KIND_AUDIO, false, true},     {L"WMA", 9, FORMAT_KIND_AUDIO, false, true},
    {L"AIFF", 10, FORMAT_KIND_AUDIO, false, true},   {L"CAF", 11, FORMAT_KIND_AUDIO, false, true},
    {L"AAC", 12, FORMAT_KIND_AUDIO, false, true},    {L"APE", 13, FORMAT_KIND_AUDIO, false, true},
    {L"MMF", 14, FORMAT_KIND_AUDIO, false, true},    {L"WV", 15, FORMAT_KIND_AUDIO, false, true},
    {L"AU", 16, FORMAT_KIND_AUDIO, false, true},     {L"VOC", 17, FORMAT_KIND_AUDIO, false, true},
    {L"AIFC", 18, FORMAT_KIND_AUDIO, false, true},   {L"MKA", 19, FORMAT_KIND_AUDIO, false, true},
};

// Resolution preset ids per video format. Note: preset 2 ("720p") really is
// 1920x720; the labels are shown as they are and the presets do not size
// recordings, so the pair stays as stored settings and lists know it.
std::vector<int> ResolutionPresets(const std::wstring& name) {
    for (const wchar_t* n : {L"MP4", L"AVI", L"MKV", L"FLV", L"F4V", L"MOV", L"M4V"})
        if (name == n) return {0, 1, 2, 3, 4, 5, 6};
    for (const wchar_t* n :
         {L"WMV", L"SWF", L"GIF", L"OGV", L"ASF", L"MXF", L"MPG", L"WTV", L"MPEG", L"TS", L"MTS", L"M2T", L"M2TS"})
        if (name == n) return {0, 1, 2, 3, 4, 5};
    if (name == L"VOB") return {0, 2, 3};
    if (name == L"WEBM") return {0, 1, 2, 4};
    if (name == L"3GP") return {7, 9};
    return {};
}

struct Rate {
    const wchar_t* label;
    double value;
};

std::vector<CAudioBitrateInfo> Bitrates(const std::wstring& name, int32_t id) {
    std::vector<CAudioBitrateInfo> out;
    auto kbps = [&](std::initializer_list<int> values) {
        for (int v : values) out.push_back({id, std::to_wstring(v) + L"kbps", static_cast<double>(v)});
    };
    auto levels = [&](std::initializer_list<double> values) {
        int n = 1;
        for (double v : values) out.push_back({id, std::to_wstring(n++), v});
    };
    if (name == L"MP3" || name == L"MP2")
        kbps({8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 192, 224, 256, 320});
    else if (name == L"M4A" || name == L"M4R")
        kbps({8, 16, 24, 32, 40, 48, 56, 64, 128, 192, 256, 320});
    else if (name == L"AC3")
        kbps({32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 448, 512});
    else if (name == L"WMA")
        kbps({24, 32, 40, 48, 64, 80, 96, 128, 160, 192, 256, 320});
    else if (name == L"AMR") {
        const Rate amr[] = {{L"4.75kbps", 4.75}, {L"5.15kbps", 5.15}, {L"5.90kbps", 5.9},   {L"6.70kbps", 6.7},
                            {L"7.40kbps", 7.4},  {L"7.95kbps", 7.95}, {L"10.20kbps", 10.2}, {L"12.20kbps", 12.2}};
        for (const auto& r : amr) out.push_back({id, r.label, r.value});
    } else if (name == L"OGG")
        levels({2, 4, 6, 8, 10});
    else if (name == L"FLAC")
        levels({2, 4, 6, 8, 12});
    else if (name == L"WAV")
        out.push_back({id, TrText(L"无可设置选项"), 0});
    return out;
}

std::vector<CFormatInfo> BuildCatalogue() {
    // Presets first, so their labels follow the translation installed now.
    std::map<int, CResolutionInfo> presets = {
        {0, {0, TrText(L"同源文件"), TrText(L"自动"), -1, -1}},
        {1, {1, L"1080p", L"1920x1080", 1920, 1080}},
        {2, {2, L"720p", L"1920x720", 1920, 720}},
        {3, {3, L"576p", L"720x576", 720, 576}},
        {4, {4, L"480p", L"640x480", 640, 480}},
        {5, {5, L"240p", L"320x240", 320, 240}},
        {6, {6, L"4K", L"4096x2160", 4096, 2160}},
        {7, {7, TrText(L"高质量"), TrText(L"1408x1152"), 1408, 1152}},
        {9, {9, TrText(L"低质量"), L"352x288", 352, 288}},
    };
    std::vector<CFormatInfo> list;
    list.reserve(std::size(kEntries));
    for (const Entry& e : kEntries) {
        CFormatInfo f;
        f.id = e.id;
        f.name = e.name;
        f.kind = e.kind;
        f.supported = e.supported;
        f.selectable = e.selectable;
        if (e.kind == FORMAT_KIND_VIDEO) {
            for (int preset : ResolutionPresets(f.name)) f.resolutions[f.count++] = presets[preset];
        } else if (e.kind == FORMAT_KIND_AUDIO) {
            for (auto& b : Bitrates(f.name, f.id)) f.bitrates[f.count++] = std::move(b);
        }
        list.push_back(std::move(f));
    }
    return list;
}

}  // namespace

CFormatInfo& CFormatInfo::operator=(const CFormatInfo& other) {
    if (this == &other) return *this;
    id = other.id;
    name = other.name;
    kind = other.kind;
    supported = other.supported;
    selectable = other.selectable;
    count = other.count;
    int n = count < 0 ? 0 : (count > kMaxEntries ? kMaxEntries : count);
    for (int i = 0; i < n; ++i) {
        resolutions[i] = other.resolutions[i];
        bitrates[i] = other.bitrates[i];
    }
    return *this;
}

const std::vector<CFormatInfo>& CAppParams::GetFormatList() {
    static std::vector<CFormatInfo> list;
    if (list.empty()) list = BuildCatalogue();
    return list;
}

std::vector<CFormatInfo> CAppParams::FindFormat(int32_t kind, const std::wstring& filter) {
    std::wstring want = Upper(filter);
    std::vector<CFormatInfo> out;
    for (const auto& f : GetFormatList()) {
        if (!f.selectable) continue;
        if (kind != FORMAT_KIND_ANY && f.kind != kind) continue;
        if (!want.empty() && f.name != want) continue;
        out.push_back(f);
    }
    return out;
}

const char* CAppParams::GetAudioEncoderName(int32_t formatId) const {
    switch (formatId) {
        case 0: return "libmp3lame";
        case 1: return "pcm_s16le";
        case 2: return "libvorbis";
        case 3: return "flac";
        case 4: return "mp2";
        case 5:
        case 6: return "aac";
        case 7: return "ac3";
        case 8: return "libopencore_amrnb";
        case 9: return "wmav2";
        default: return nullptr;
    }
}

CFormatInfo GetFormatInfo(const std::wstring& name) {
    std::wstring want = Upper(name);
    for (const auto& f : CAppParams::Instance()->GetFormatList())
        if (f.name.find(want) != std::wstring::npos) return f;
    return CFormatInfo();
}

std::vector<int32_t> GetFormatSampleRates(int32_t formatId) {
    const char* encoder = CAppParams::Instance()->GetAudioEncoderName(formatId);
    if (!encoder) return {};
    return GetEncoderSampleRates(encoder);
}

bool IsCatalogueFileExt(const std::wstring& path) {
    std::wstring ext = ombrilo::WidePath(ombrilo::FsPath(path).extension());
    if (ext.size() < 2) return false;
    ext = Upper(ext.substr(1));
    for (const auto& f : CAppParams::Instance()->GetFormatList())
        if (f.name == ext) return true;
    return false;
}
