#pragma once
// Conversions between wide text (std::wstring, UTF-32 here), UTF-8 and the
// narrow "code pages" of the stored formats, the printf-style wide formatter
// and URL percent-encoding.
//
// Code pages: 0 (ANSI) and 1 (OEM) are UTF-8 on this system; 65001 is UTF-8;
// 936 is GBK through iconv and only decodes foreign legacy bytes.
#include <cstdint>
#include <exception>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

constexpr unsigned CP_ACP = 0;
constexpr unsigned CP_OEMCP = 1;
constexpr unsigned CP_GBK = 936;
constexpr unsigned CP_UTF8 = 65001;

// ---- code-page layer ------------------------------------------------------
// Both stop at the first zero of the input, like the zero-terminated calls the
// stored formats were written with. Invalid input is replaced by U+FFFD (UTF-8
// side) or fails (iconv side, unknown code page).
bool DecodeCodePage(const std::string& in, unsigned codePage, std::wstring& out);
bool EncodeCodePage(const std::wstring& in, unsigned codePage, std::string& out);

// Like DecodeCodePage but reads the whole input (zeros included); on invalid
// bytes it stops there and leaves the text decoded so far in out (false).
bool DecodeCodePageAll(const std::string& in, unsigned codePage, std::wstring& out);

// UTF-16LE exists only where a stored format says so (INI files, logs).
std::string WideToUtf16Le(const std::wstring& in);
std::wstring Utf16LeToWide(const char* data, size_t bytes);

// ---- reporting family: output untouched and *err set on failure -----------
bool Unicode2Utf8(const std::wstring& in, std::string& out, std::wstring* err = nullptr);
bool Utf82Unicode(const std::string& in, std::wstring& out, std::wstring* err = nullptr);
bool Acsi2WideByte(const std::string& in, std::wstring& out, std::wstring* err = nullptr);
bool WideByte2Acsi(const std::wstring& in, std::string& out, std::wstring* err = nullptr);
bool Acsi2Utf8(const std::string& in, std::string& out, std::wstring* err = nullptr);
bool Utf82Acsi(const std::string& in, std::string& out, std::wstring* err = nullptr);

// ---- value forms: empty text on failure -----------------------------------
std::string Unicode2Utf8Str(const std::wstring& in);
std::wstring Utf82UnicodeStr(const std::string& in);
std::wstring Acsi2WideByteStr(const std::string& in);
std::string WideByte2AcsiStr(const std::wstring& in);
std::string Acsi2Utf8Str(const std::string& in);
std::string Utf82AcsiStr(const std::string& in);

inline std::wstring StrA2W(const std::string& s) { return Acsi2WideByteStr(s); }
inline std::string StrW2A(const std::wstring& s) { return WideByte2AcsiStr(s); }
inline std::string StrW2U8(const std::wstring& s) { return Unicode2Utf8Str(s); }
inline std::wstring StrU82W(const std::string& s) { return Utf82UnicodeStr(s); }
inline std::wstring StrW2W(const std::wstring& s) { return s; }

// The engine's and the media library's names for the same conversions.
inline std::wstring Utf8ToWide(const std::string& text) { return Utf82UnicodeStr(text); }
inline std::string WideToUtf8(const std::wstring& text) { return Unicode2Utf8Str(text); }

// True for an empty or pure-ASCII text and for one that is not well-formed
// UTF-8 (lead bytes 0xF8..0xFB, 0xFE, 0xFF expect 4 continuation bytes,
// 0xFC/0xFD 5); false for well-formed UTF-8 with a byte of 0x80 or above.
bool IsPlainOrBrokenUtf8(const std::string& text);

// ---- kit-string family (no error reporting) -------------------------------
std::string SStrToUtf8(const std::wstring& in);
std::string SStrToOemCp(const std::wstring& in);
std::wstring SStrFromUtf8(const std::string& in);
void WStrToUtf8(std::string& out, const std::wstring& in);
void WStrFromUtf8(std::wstring& out, const std::string& in);

// ---- exception texts -------------------------------------------------------
void ExceptionText(std::wstring& out, const std::exception& e);
void ExceptionTextUtf8(std::wstring& out, const std::exception& e);

// ---- formatter ---------------------------------------------------------------
// glibc's wide printf: "%ls" takes a wide string, "%s" a narrow one. Passing a
// std::wstring / std::string directly is allowed; it is handed on as c_str().
std::wstring FormatStringV(const wchar_t* format, ...);

namespace strconv_detail {
template <class T>
decltype(auto) FormatArg(const T& v) {
    if constexpr (std::is_same_v<T, std::wstring> || std::is_same_v<T, std::string>)
        return v.c_str();
    else
        return (v);
}
}  // namespace strconv_detail

inline std::wstring FormatString(const wchar_t* format) { return format ? format : L""; }

template <class... Args>
std::wstring FormatString(const wchar_t* format, const Args&... args) {
    return FormatStringV(format, strconv_detail::FormatArg(args)...);
}

// The message box itself belongs to the window kit, which installs a handler at
// start-up; until then the text goes to stderr so it is never lost.
using MessageBoxHandler = void (*)(void* owner, const std::wstring& text, const std::wstring& caption, unsigned type);
void SetMessageBoxHandler(MessageBoxHandler handler);
constexpr unsigned MB_SYSTEMMODAL = 0x1000;

template <class T>
void MessageBoxFormat(void* owner, const wchar_t* format, const wchar_t* caption, unsigned type, const T& value);
void ShowMessageBoxText(void* owner, const std::wstring& text, const std::wstring& caption, unsigned type);

template <class T>
void MessageBoxFormat(void* owner, const wchar_t* format, const wchar_t* caption, unsigned type, const T& value) {
    ShowMessageBoxText(owner, FormatString(format, value), caption ? caption : L"", type | MB_SYSTEMMODAL);
}

// ---- URLs (byte by byte on narrow text) ----------------------------------------
std::string UrlEncode(const std::string& text, int mode);
std::string UrlDecode(const std::string& text);
std::string UrlReencode(const std::string& text, int mode);
std::string UrlDecodeToUtf8(const std::string& text);
bool IsValidUtf8(const std::string& text);
std::string BuildQueryString(const std::map<std::string, std::string>& params, bool encode);
std::string BuildUrlWithQuery(const std::string& base, const std::map<std::string, std::string>& params, bool encode);
