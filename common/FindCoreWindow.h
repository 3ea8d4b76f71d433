#pragma once
// Finds a top-level window again by its class name, title and program.
#include "common/DesktopTypes.h"

#include <string>

// Only windows of that class (either WM_CLASS part) and of another process
// whose program can be read qualify. Each is rated: 0 when title and program
// match, 1 more when the title differs, 0x1000 more when the program's file
// name differs (programPath may be a full path or the file name alone). The
// lowest rating wins, the upper window on a tie; 0 when none qualifies. Uses
// the calling thread's own X connection.
XWnd FindCoreWindow(const std::wstring& className, const std::wstring& title, const std::wstring& programPath);
