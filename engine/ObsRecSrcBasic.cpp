#include "engine/ObsRecSrcBasic.h"

#include <QImageReader>
#include <QString>

#include <cwchar>

#include "engine/EngineHelpers.h"
#include "platform/modules/ModuleKeys.h"

namespace keys = ombrilo::keys;

// ------------------------------------------------------------------ colour

IRecSrc* CObsRecSrcColor::Clone() { return CloneWithSettings<CObsRecSrcColor>(); }

void CObsRecSrcColor::SetColor(int colour) {
    if (holder) holder->SetInt(colour, keys::kColor);
}
void CObsRecSrcColor::SetWidth(double width) {
    if (holder) holder->SetDouble(keys::kWidth, width);
}
void CObsRecSrcColor::SetHeight(double height) {
    if (holder) holder->SetDouble(keys::kHeight, height);
}
int CObsRecSrcColor::GetColor() { return holder ? holder->GetInt(keys::kColor) : 0; }
double CObsRecSrcColor::GetWidth() { return holder ? holder->GetDouble(keys::kWidth) : 0.0; }
double CObsRecSrcColor::GetHeight() { return holder ? holder->GetDouble(keys::kHeight) : 0.0; }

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
    holder->SetString(keys::kFile, path);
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
    if (holder) holder->SetBool(keys::kUnload, unload);
}
std::string CObsRecSrcImg::GetFile() { return holder ? holder->GetString(keys::kFile) : std::string(); }
bool CObsRecSrcImg::GetUnload() { return holder && holder->GetBool(keys::kUnload); }

// -------------------------------------------------------------------- text

IRecSrc* CObsRecSrcText::Clone() { return CloneWithSettings<CObsRecSrcText>(); }

void CObsRecSrcText::SetText(const char* text) {
    if (holder && text) holder->SetString(keys::kText, text);
}

void CObsRecSrcText::SetFont(const char* description) {
    if (!holder || !description || !holder->Get()) return;
    std::vector<std::wstring> items = SplitString(Utf8ToWide(description), L";");
    obs_data_t* settings = GetObsSourceSettings(holder->Get());
    // Work on a copy that holds the current values, defaults included: the
    // object read may be the module's default object.
    obs_data_t* font = obs_data_create();
    if (obs_data_t* current = obs_data_get_obj(settings, keys::kFont)) {
        obs_data_apply(font, current);
        for (const char* key : {keys::kFace, keys::kStyle})
            obs_data_set_string(font, key, obs_data_get_string(current, key));
        for (const char* key : {keys::kSize, keys::kFlags}) obs_data_set_int(font, key, obs_data_get_int(current, key));
        obs_data_release(current);
    }
    for (const std::wstring& item : items) {
        std::vector<std::wstring> kv = SplitString(item, L":");
        if (kv.size() < 2) continue;
        // The description's item names are the font object's keys.
        const std::string name = WideToUtf8(kv[0]);
        if (name == keys::kFace || name == keys::kStyle) {
            obs_data_set_string(font, name.c_str(), WideToUtf8(kv[1]).c_str());
        } else if (name == keys::kSize || name == keys::kFlags) {
            long value = std::wcstol(kv[1].c_str(), nullptr, 10);
            obs_data_set_int(font, name.c_str(), static_cast<int>(value));
        }
    }
    // Only the font is merged, through the safe road: written straight into
    // the live settings it would race the graphics thread's reads.
    obs_data_t* change = obs_data_create();
    obs_data_set_obj(change, keys::kFont, font);
    UpdateObsSource(holder->Get(), change);
    obs_data_release(change);
    obs_data_release(font);
    obs_data_release(settings);
}

void CObsRecSrcText::SetWrap(bool wrap) {
    if (holder) holder->SetBool(keys::kExtentsWrap, wrap);
}
void CObsRecSrcText::SetColor(int colour) {
    if (holder) holder->SetInt(colour, keys::kColor);
}
void CObsRecSrcText::SetBkColor(int colour) {
    if (holder) holder->SetInt(colour, keys::kBkColor);
}

void CObsRecSrcText::SetTimeFormat(const char* format, bool enable) {
    if (!holder) return;
    holder->SetBool(keys::kTimeFormatEnable, enable);
    holder->SetString(keys::kTimeFormatText, format ? format : "");
}

bool CObsRecSrcText::GetTimeFormatEnable() { return holder && holder->GetBool(keys::kTimeFormatEnable); }
bool CObsRecSrcText::GetWrap() { return holder && holder->GetBool(keys::kExtentsWrap); }
std::string CObsRecSrcText::GetText() { return holder ? holder->GetString(keys::kText) : std::string(); }
std::string CObsRecSrcText::GetTimeFormatText() {
    return holder ? holder->GetString(keys::kTimeFormatText) : std::string();
}
int CObsRecSrcText::GetColor() { return holder ? holder->GetInt(keys::kColor) : 0; }
int CObsRecSrcText::GetBkColor() { return holder ? holder->GetInt(keys::kBkColor) : 0; }
bool CObsRecSrcText::GetOutline() { return holder && holder->GetBool(keys::kOutline); }
int CObsRecSrcText::GetOutlineSize() { return holder ? holder->GetInt(keys::kOutlineSize) : 0; }

namespace {
struct FontValues {
    std::string face;
    long long size = 0;
    long long flags = 0;
};

FontValues ReadFont(QvObsSrc* holder) {
    FontValues v;
    if (!holder || !holder->Get()) return v;
    obs_data_t* settings = GetObsSourceSettings(holder->Get());
    obs_data_t* font = obs_data_get_obj(settings, keys::kFont);
    if (font) {
        const char* face = obs_data_get_string(font, keys::kFace);
        v.face = face ? face : "";
        v.size = obs_data_get_int(font, keys::kSize);
        v.flags = obs_data_get_int(font, keys::kFlags);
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
