#pragma once
// The program's one log channel. Every line names its area ("engine",
// "capture", "ffmpeg", ...) and goes to stderr and to the log file in the
// user's state folder ($XDG_STATE_HOME/Ombrilo/ombrilo.log), where a Linux
// user looks for it. Safe to call from any thread.
#include <string>

namespace ombrilo {

enum class LogLevel { Info, Warning, Error };

void LogLine(LogLevel level, const char* area, const std::string& text);
void LogFormat(LogLevel level, const char* area, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Like LogLine, but only into the log file: for chatty sources (libobs's
// info lines) that would drown stderr.
void LogFileLine(LogLevel level, const char* area, const std::string& text);

// Where LogLine appends; empty when neither XDG_STATE_HOME nor HOME is set.
std::string GetLogFilePath();

}  // namespace ombrilo
