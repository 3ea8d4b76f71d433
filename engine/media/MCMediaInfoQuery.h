#pragma once
// Queries of the MediaInfo library, loaded at run time on first use. The probe
// asks it only for values FFmpeg could not give; when the library is missing
// every query yields 0.

#include <cstdint>
#include <string>

// Seconds from MediaInfo's general "Duration/String3"; 0 when unknown.
double QueryMediaInfoDuration(const std::wstring& path);
double QueryMediaInfoDuration(const std::string& utf8Path);
// First audio stream's "BitRate" in kbit/s; 0 when unknown.
double QueryMediaInfoAudioBitRate(const std::wstring& path);
// First video stream's "BitRate" in kbit/s (low 32 bits of the bit/s value).
int32_t QueryMediaInfoVideoBitRate(const std::wstring& path);

// Raw text of one MediaInfo field; streamKind 0 general, 1 video, 2 audio.
// Empty when the library is unavailable.
std::wstring QueryMediaInfoText(const std::wstring& path, int streamKind, const std::wstring& parameter);

// Whether the library could be loaded.
bool IsMediaInfoAvailable();

// Chooses the library file to load (next query loads it anew). The default is
// $OMBRILO_MEDIAINFO_LIBRARY, else Debian's libmediainfo.so.0; a path that
// does not load makes MediaInfo unavailable, which tests use; "" restores
// the default.
void SetMediaInfoLibrary(const std::string& file);
