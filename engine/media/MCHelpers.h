#pragma once
// Small helpers of the media library: text conversions, path pieces, the
// extension-to-format map and the error record kept by the demuxer and muxer.
// None of them keeps state or reports errors: a failure gives "" or 0.

#include <cstdint>
#include <string>
#include <vector>

// UTF-8 <-> wide text (Utf8ToWide, WideToUtf8: conversions stop at the first
// NUL, invalid UTF-8 sequences become U+FFFD), the UTF-8 check
// IsPlainOrBrokenUtf8, NextSerialText and ReadUInt32 are common's.
#include "common/StrConv.h"
#include "common/StrUtil.h"

// The legacy narrow encoding of foreign media files (GBK), through iconv.
// Unlike the common library's code-page calls these never fail as a whole:
// bytes that are not GBK become U+FFFD, characters GBK lacks become '?', so a
// damaged tag keeps its readable part.
std::wstring OemToWide(const std::string& text);
std::string WideToOem(const std::wstring& text);
std::string Utf8ToOem(const std::string& text);
std::string OemToUtf8(const std::string& text);

// Path pieces; '/' is the only separator and a dot counts only after it.
std::wstring GetPathExtension(const std::wstring& path);
std::string GetPathExtension(const std::string& path);
std::wstring GetPathDirectory(const std::wstring& path);
std::string GetPathDirectory(const std::string& path);
// From the last separator (included) up to the last dot.
std::wstring GetPathTitle(const std::wstring& path);
std::string GetPathTitle(const std::string& path);

// Size in bytes, 0 when the file cannot be opened.
int64_t GetFileSize(const std::wstring& path);

// Cuts text at each delimiter, empty parts included; "" delimiter gives {}.
std::vector<std::wstring> SplitText(const std::wstring& text, const std::wstring& delimiter);

std::wstring IntToWide(int32_t value);
// New[] 4-byte buffer: the low byte of value, then three NULs.
char* ByteToCString(int value);

// Lower-cased extension mapped to the FFmpeg format name used for it.
std::string ExtensionToFormatName(const std::string& extension);

// Seconds from "hh:mm:ss.fff"; a text without a colon is seconds alone.
double ParseClockText(const std::wstring& text);

// Last failure of the demuxer or muxer.
struct MCErrorInfo {
    int32_t code = 0;
    std::string where;  // "Class::Operation"
    std::string text;   // UTF-8

    // Records code, its text from the table (or FFmpeg's message) and where.
    void Set(int errorCode, const char* whereTag);
    // Only the code; the texts stay as they were (end of file, try again).
    void SetCode(int errorCode) { code = errorCode; }
};

// The table's text for an FFmpeg error code, empty when no row has it.
std::string MediaErrorTableText(int code);
