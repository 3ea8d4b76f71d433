#pragma once
// Finds a top-level window again by its class name, title and program path.
#include "common/DesktopTypes.h"

#include <string>

// A window qualifies when its class (either WM_CLASS part) equals className
// and its title or its program path matches too; the first window matching
// all three wins at once, otherwise the best match (title before program)
// in stacking order. 0 when none qualifies. Uses the calling thread's own X
// connection.
XWnd FindCoreWindow(const std::wstring& className, const std::wstring& title, const std::wstring& programPath);
