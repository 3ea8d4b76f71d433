#pragma once
// The media-file probe: what a finished recording holds (size, duration,
// container, tags, streams). A file it rejects never enters the recordings.

#include "engine/media/MCDeMuxer.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct AVDictionary;
struct AVStream;

class MCMediaTags {
public:
    MCMediaTags() = default;
    explicit MCMediaTags(const AVDictionary* dict);
    MCMediaTags(const AVDictionary* dict, const char* inputFormatName);

    // Keys upper-cased; values that are not well-formed UTF-8 read as GBK.
    void AddTags(const AVDictionary* dict);
    void SetFormatNames(const char* inputFormatName);

    std::wstring GetArtist(const std::wstring& def = L"") const { return Get(L"ARTIST", def); }
    std::wstring GetAlbum(const std::wstring& def = L"") const { return Get(L"ALBUM", def); }
    std::wstring GetTitle(const std::wstring& def = L"") const { return Get(L"TITLE", def); }
    std::wstring GetGenre(const std::wstring& def = L"") const { return Get(L"GENRE", def); }
    void SetArtist(const std::wstring& v) { tags[L"ARTIST"] = v; }
    void SetAlbum(const std::wstring& v) { tags[L"ALBUM"] = v; }
    void SetTitle(const std::wstring& v) { tags[L"TITLE"] = v; }
    void SetGenre(const std::wstring& v) { tags[L"GENRE"] = v; }
    // The container's year tag, else "DATE", else def.
    std::wstring GetDate(const std::wstring& def = L"") const;
    void SetDate(const std::wstring& v) { tags[YearTag()] = v; }
    // A new dictionary (caller frees it) with every tag in UTF-8 or GBK.
    AVDictionary* ToDictionary(bool utf8) const;

    std::map<std::wstring, std::wstring> tags;
    std::map<std::wstring, std::wstring> formatNames;

private:
    std::wstring Get(const std::wstring& key, const std::wstring& def) const;
    std::wstring YearTag() const;
};

struct MCAudioInfo {
    double duration = 0;  // seconds
    int32_t sampleRate = 0;
    int32_t bitsPerRawSample = 0;
    int32_t channels = 0;
    double bitRate = 0;  // kbit/s
    int32_t codecId = 0;
    std::map<std::string, std::string> metadata;
    int32_t timeBaseNum = 0, timeBaseDen = 0;
    int32_t index = -1;
    std::string codecName;
};

struct MCVideoInfo {
    std::wstring codecName;
    std::wstring resolution;  // "WxH"
    uint64_t frameCount = 0;
    int32_t frameRateNum = 0, frameRateDen = 0;
    int32_t width = 0, height = 0;
    double duration = 0;  // seconds
    int64_t bitRate = 0;  // kbit/s
    int32_t sarNum = 0, sarDen = 0;
    std::map<std::string, std::string> metadata;  // plus "rotate" when turned
    int32_t timeBaseNum = 0, timeBaseDen = 0;
    int32_t codecId = 0;
    int32_t index = -1;
};

struct MCSubtitleInfo {
    std::string codecName;
    int32_t codecId = 0;
    int32_t index = -1;
    std::map<std::string, std::string> metadata;
};

struct MCMediaInfo {
    MCMediaTags tags;
    std::wstring path;
    std::wstring formatName;  // e.g. "mov,mp4,m4a,3gp,3g2,mj2"
    std::vector<std::wstring> formatNameList;
    double duration = -1.0;  // seconds
    int64_t fileSize = 0;
    bool hasVideo = false;
    bool hasAudio = false;
    bool hasSubtitle = false;
    MCAudioInfo audio;
    MCVideoInfo video;
    std::vector<MCAudioInfo> audioStreams;
    std::vector<MCVideoInfo> videoStreams;
    std::vector<MCSubtitleInfo> subtitleStreams;
};

class MCFFMpegFilePlus {
public:
    MCFFMpegFilePlus() = default;
    ~MCFFMpegFilePlus();
    MCFFMpegFilePlus(const MCFFMpegFilePlus&) = delete;
    MCFFMpegFilePlus& operator=(const MCFFMpegFilePlus&) = delete;

    // Probes the file at a UTF-8 path; null when it cannot be read or holds no
    // usable audio, video or subtitle stream.
    std::unique_ptr<MCMediaInfo> Open(const char* utf8Path);
    void Close();
    // May be called from another thread to stop a long open.
    void Interrupt() { m_running = false; }
    void ResetInterrupt() { m_running = true; }

    AVStream* GetVideoStream() const;
    AVStream* GetAudioStream() const;
    AVStream* GetSubtitleStream() const;

    const MCDeMuxerBase* DeMuxer() const { return m_demuxer; }
    const std::wstring& Path() const { return m_path; }

private:
    std::unique_ptr<MCMediaInfo> Probe();
    AVStream* StreamAt(int index) const;

    MCDeMuxerBase* m_demuxer = nullptr;
    std::wstring m_path;
    std::atomic<bool> m_running{true};
};
