#include "engine/ObsRecSrcBasic.h"

#include <QImageReader>
#include <QString>

#include <cwchar>

#include "engine/EngineHelpers.h"

// ------------------------------------------------------------------ colour

IRecSrc* CObsRecSrcColor::Clone() { return CloneWithSettings<CObsRecSrcColor>(); }

void CObsRecSrcColor::SetColor(int colour) {
    if (holder) holder->SetInt(colour, "color");
}
void CObsRecSrcColor::SetWidth(double width) {
    if (holder) holder->SetDouble("width", width);
}
void CObsRecSrcColor::SetHeight(double height) {
    if (holder) holder->SetDouble("height", height);
}
int CObsRecSrcColor::GetColor() { return holder ? holder->GetInt("color") : 0; }
double CObsRecSrcColor::GetWidth() { return holder ? holder->GetDouble("width") : 0.0; }
double CObsRecSrcColor::GetHeight() { return holder ? holder->GetDouble("height") : 0.0; }

// ------------------------------------------------------------------- image

CRecSize CObsRecSrcImg::GetSize() {
    if (imageWidth != 0 && imageHeight != 0) return {imageWidth, imageHeight};
    return holder ? holder->GetSize() : CRecSize{};
}

IRecSrc* CObsRecSrcImg::Clone() {
    auto* copy = CloneWithSettings<CObsRecSrcImg>();
    copy->imageWidth = imageWidth;
    copy->imageHeight = imageHeight;
    return copy;
}

void CObsRecSrcImg::SetFile(std::string path) {
    if (!holder) return;
    holder->SetString("file", path);
    // Reads only the header; an unreadable file measures 0 x 0.
    QImageReader reader(QString::fromStdWString(Utf8ToWide(path)));
    QSize size = reader.size();
    if (size.isValid()) {
        imageWidth = size.width();
        imageHeight = size.height();
    } else {
        imageWidth = 0;
        imageHeight = 0;
    }
}

void CObsRecSrcImg::SetUnload(bool unload) {
    if (holder) holder->SetBool("unload", unload);
}
std::string CObsRecSrcImg::GetFile() { return holder ? holder->GetString("file") : std::string(); }
bool CObsRecSrcImg::GetUnload() { return holder && holder->GetBool("unload"); }

// -------------------------------------------------------------------- text

IRecSrc* CObsRecSrcText::Clone() { return CloneWithSettings<CObsRecSrcText>(); }

void CObsRecSrcText::SetText(const char* text) {
    if (holder && text) holder->SetString("text", text);
}

void CObsRecSrcText::SetFont(const char* description) {
    if (!holder || !description || !holder->Get()) return;
    std::vector<std::wstring> items = SplitString(Utf8ToWide(description), L";");
    obs_data_t* settings = obs_source_get_settings(holder->Get());
    // Work on a copy that holds the current values, defaults included: the
    // object read may be the module's default object.
    obs_data_t* font = obs_data_create();
    if (obs_data_t* current = obs_data_get_obj(settings, "font")) {
        obs_data_apply(font, current);
        for (const char* key : {"face", "style"}) obs_data_set_string(font, key, obs_data_get_string(current, key));
        for (const char* key : {"size", "flags"}) obs_data_set_int(font, key, obs_data_get_int(current, key));
        obs_data_release(current);
    }
    for (const std::wstring& item : items) {
        std::vector<std::wstring> kv = SplitString(item, L":");
        if (kv.size() < 2) continue;
        if (kv[0] == L"face" || kv[0] == L"style") {
            obs_data_set_string(font, WideToUtf8(kv[0]).c_str(), WideToUtf8(kv[1]).c_str());
        } else if (kv[0] == L"size" || kv[0] == L"flags") {
            long value = std::wcstol(kv[1].c_str(), nullptr, 10);
            obs_data_set_int(font, WideToUtf8(kv[0]).c_str(), static_cast<int>(value));
        }
    }
    obs_data_set_obj(settings, "font", font);
    obs_source_update(holder->Get(), settings);
    obs_data_release(font);
    obs_data_release(settings);
}

void CObsRecSrcText::SetWrap(bool wrap) {
    if (holder) holder->SetBool("extents_wrap", wrap);
}
void CObsRecSrcText::SetColor(int colour) {
    if (holder) holder->SetInt(colour, "color");
}
void CObsRecSrcText::SetBkColor(int colour) {
    if (holder) holder->SetInt(colour, "bk_color");
}

void CObsRecSrcText::SetTimeFormat(const char* format, bool enable) {
    if (!holder) return;
    holder->SetBool("time_format_enable", enable);
    holder->SetString("time_format_text", format ? format : "");
}

bool CObsRecSrcText::GetTimeFormatEnable() { return holder && holder->GetBool("time_format_enable"); }
bool CObsRecSrcText::GetWrap() { return holder && holder->GetBool("extents_wrap"); }
std::string CObsRecSrcText::GetText() { return holder ? holder->GetString("text") : std::string(); }
std::string CObsRecSrcText::GetTimeFormatText() {
    return holder ? holder->GetString("time_format_text") : std::string();
}
int CObsRecSrcText::GetColor() { return holder ? holder->GetInt("color") : 0; }
int CObsRecSrcText::GetBkColor() { return holder ? holder->GetInt("bk_color") : 0; }
bool CObsRecSrcText::GetOutline() { return holder && holder->GetBool("outline"); }
int CObsRecSrcText::GetOutlineSize() { return holder ? holder->GetInt("outline_size") : 0; }

namespace {
struct FontValues {
    std::string face;
    long long size = 0;
    long long flags = 0;
};

FontValues ReadFont(QvObsSrc* holder) {
    FontValues v;
    if (!holder || !holder->Get()) return v;
    obs_data_t* settings = obs_source_get_settings(holder->Get());
    obs_data_t* font = obs_data_get_obj(settings, "font");
    if (font) {
        const char* face = obs_data_get_string(font, "face");
        v.face = face ? face : "";
        v.size = obs_data_get_int(font, "size");
        v.flags = obs_data_get_int(font, "flags");
        obs_data_release(font);
    }
    obs_data_release(settings);
    return v;
}
}  // namespace

std::string CObsRecSrcText::GetFont() {
    FontValues v = ReadFont(holder);
    return "face:" + v.face + ";size:" + std::to_string(v.size) + ";flags:" + std::to_string(v.flags);
}

int CObsRecSrcText::GetFontSize() { return static_cast<int>(ReadFont(holder).size); }

std::wstring CObsRecSrcText::GetFontFace() { return Utf8ToWide(ReadFont(holder).face); }

CRecLogFont CObsRecSrcText::GetLogFont() {
    FontValues v = ReadFont(holder);
    CRecLogFont f;
    f.height = static_cast<int>(v.size);
    f.weight = (v.flags & 1) ? 700 : 0;
    f.italic = (v.flags & 2) != 0;
    f.underline = (v.flags & 4) != 0;
    f.strikeOut = (v.flags & 8) != 0;
    f.faceName = v.face.empty() ? std::wstring(L"微软雅黑") : Utf8ToWide(v.face);
    if (f.faceName.size() > 31) f.faceName.resize(31);
    return f;
}
