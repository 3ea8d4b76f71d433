#pragma once
// The engine's small text, path and file helpers, and the two hooks through
// which it reaches the rest of the program (message boxes, folders).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Utf8ToWide, WideToUtf8, NextSerialText and ReadUInt32 are common's.
#include "common/StrConv.h"
#include "common/StrUtil.h"

// Text conversions. ANSI is UTF-8 on this platform.
std::wstring AnsiToWide(const std::string& text);
std::string WideToAnsi(const std::wstring& text);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);

// Text after the last "." of the whole path, empty when there is none.
std::wstring GetFileExt(const std::wstring& path);
std::string GetFileExtUtf8(const std::string& path);
// Text after the last "/" up to the last "." (whole name when there is no ".").
std::wstring GetFileBaseName(const std::wstring& path);
std::vector<std::wstring> SplitString(const std::wstring& text, const std::wstring& separators);
std::wstring FormatByteSize(int64_t bytes);
uint64_t GetFileSizeByFind(const std::wstring& path);
// Picks a free name beside `path` and creates the file empty so it is taken.
std::wstring MakeUniqueFilePath(bool convertSuffix, const std::wstring& path);
bool IsAsciiOrNotUtf8(const std::string& text);
bool HasCompatibleMonitorCapture();

// Message boxes of the engine (modal, no owner). The shell installs a handler
// that shows them; without one they go to stderr.
using EngineMessageHandler = std::function<void(const std::string& text, const std::string& caption)>;
void SetEngineMessageHandler(EngineMessageHandler handler);
void ShowEngineMessage(const std::string& text, const std::string& caption);

// Folder of the running executable; its "CaptureModule" holds the modules.
// Tests point it at the build's bin folder.
std::string GetEngineProgramDir();
void SetEngineProgramDir(const std::string& dir);
std::string GetEngineModuleDir();
// libobs's module configuration folder, inside the data folder.
std::string GetEngineConfigDir();
// The locale libobs starts with ("en-US" form); the shell sets the one of
// the user interface's language before the engine starts.
std::string GetEngineLocale();
void SetEngineLocale(const std::string& locale);
