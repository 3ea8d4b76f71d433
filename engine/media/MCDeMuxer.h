#pragma once
// Opens a media file with libavformat and keeps the opened input, with
// duration fixers for the formats whose duration FFmpeg estimates badly.

#include "engine/media/MCHelpers.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct AVFormatContext;
struct AVPacket;
struct AVDictionary;

class MCDeMuxerBase {
public:
    // ownerRunning: while it points to false, blocking FFmpeg I/O is stopped.
    explicit MCDeMuxerBase(const std::atomic<bool>* ownerRunning = nullptr);
    virtual ~MCDeMuxerBase();
    MCDeMuxerBase(const MCDeMuxerBase&) = delete;
    MCDeMuxerBase& operator=(const MCDeMuxerBase&) = delete;

    // 0 or a negative FFmpeg code. Takes the options dictionary (may be null or
    // point to null), frees it and sets *options to null.
    virtual int InitDeMuxer(const char* path, AVDictionary** options);
    virtual void Abort();
    virtual int GetStreamPacket(AVPacket* packet);
    virtual int GetAttachedPic(AVPacket* packet);
    virtual void DiscardStream(unsigned index);
    virtual int SeekStream(int streamIndex, int64_t timestamp, bool fromStart);

    AVFormatContext* FormatContext() const { return m_formatContext; }
    int VideoIndex() const { return m_videoIndex; }
    int AudioIndex() const { return m_audioIndex; }
    int SubtitleIndex() const { return m_subtitleIndex; }
    const std::string& Path() const { return m_path; }
    const MCErrorInfo& ErrorInfo() const { return m_errorInfo; }

    // FFmpeg's interrupt callback; opaque is the demuxer.
    static int DeMuxerInterruptCallback(void* opaque);

protected:
    MCErrorInfo m_errorInfo;
    AVFormatContext* m_formatContext = nullptr;
    int32_t m_videoIndex = -1;
    int32_t m_audioIndex = -1;
    int32_t m_subtitleIndex = -1;
    std::string m_path;
    std::atomic<bool> m_abortRequested{false};
    const std::atomic<bool>* m_ownerRunning = nullptr;
};

// Corrects the durations of one input format after the stream info is read.
class IFmtBugfixer {
public:
    virtual ~IFmtBugfixer() = default;
    // True when the durations were corrected.
    virtual bool Fix(AVFormatContext* context) = 0;
    virtual std::string FormatName() const = 0;
};

// Raw ADTS AAC: counts the frames of the file.
class MCaacFmtBugfixer : public IFmtBugfixer {
public:
    bool Fix(AVFormatContext* context) override;
    std::string FormatName() const override { return "aac"; }
};

// SWF: takes the duration from MediaInfo.
class MCswfFmtBugfixer : public IFmtBugfixer {
public:
    bool Fix(AVFormatContext* context) override;
    std::string FormatName() const override { return "swf"; }
};

class MCFmtBugfixerFactory {
public:
    MCFmtBugfixerFactory();
    // A new fixer for the exact input-format name, else null.
    std::unique_ptr<IFmtBugfixer> Create(const std::string& formatName) const;

private:
    std::map<std::string, std::function<std::unique_ptr<IFmtBugfixer>()>> m_makers;
};

// Offset of the first ADTS sync word in f, read from its start; the file's
// end when there is none.
int64_t FindFirstAdtsSync(FILE* f);
