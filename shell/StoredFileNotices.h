#pragma once
// Tells the user what happened to the program's stored files: a save that
// failed (what, where, why), a file set aside, records dropped on load. The
// notices of start-up are shown together once the main window is up; later
// ones each as they come, on the main thread.
#include <string>
#include <vector>

#include "common/StoredFile.h"

namespace ombrilo::shell {

// Installs the handler of common/StoredFile.h. Notices are held until
// ShowStoredFileNoticesNow.
void InstallStoredFileNotices();
// Shows what was held in one toast; from now on notices show as they come.
void ShowStoredFileNoticesNow();
// Removes the handler (shut-down: the windows go); notices only reach the log.
void RemoveStoredFileNotices();

// The translated lines of one notice: what, why, then the path alone on its
// own line (so that the toast can shorten it in the middle).
std::vector<std::wstring> DescribeStoredFileNotice(const StoredFileNotice& notice);

}  // namespace ombrilo::shell
