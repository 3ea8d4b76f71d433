#include "engine/media/MCFFMpegFilePlus.h"

extern "C" {
#include <libavutil/dict.h>
}

MCMediaTags::MCMediaTags(const AVDictionary* dict) { AddTags(dict); }

MCMediaTags::MCMediaTags(const AVDictionary* dict, const char* inputFormatName) {
    SetFormatNames(inputFormatName);
    AddTags(dict);
}

void MCMediaTags::AddTags(const AVDictionary* dict) {
    const AVDictionaryEntry* e = nullptr;
    while ((e = av_dict_get(dict, "", e, AV_DICT_IGNORE_SUFFIX))) {
        std::string key = e->key;
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        const std::string value = e->value ? e->value : "";
        // Legacy files carry tags in GBK; well-formed UTF-8 is taken as such.
        tags[Utf8ToWide(key)] = IsPlainOrBrokenUtf8(value) ? OemToWide(value) : Utf8ToWide(value);
    }
}

void MCMediaTags::SetFormatNames(const char* inputFormatName) {
    if (!inputFormatName) return;
    for (const std::wstring& part : SplitText(Utf8ToWide(inputFormatName), L",")) formatNames[part] = part;
}

std::wstring MCMediaTags::Get(const std::wstring& key, const std::wstring& def) const {
    auto it = tags.find(key);
    return it == tags.end() ? def : it->second;
}

std::wstring MCMediaTags::YearTag() const {
    if (formatNames.count(L"asf") || formatNames.count(L"wma")) return L"WM/YEAR";
    if (formatNames.count(L"mp3") || formatNames.count(L"aiff")) return L"TYER";
    return L"DATE";
}

std::wstring MCMediaTags::GetDate(const std::wstring& def) const {
    auto it = tags.find(YearTag());
    if (it != tags.end()) return it->second;
    return Get(L"DATE", def);
}

AVDictionary* MCMediaTags::ToDictionary(bool utf8) const {
    AVDictionary* dict = nullptr;
    for (const auto& [key, value] : tags) {
        std::string k = utf8 ? WideToUtf8(key) : WideToOem(key);
        std::string v = utf8 ? WideToUtf8(value) : WideToOem(value);
        av_dict_set(&dict, k.c_str(), v.c_str(), 0);
    }
    return dict;
}
