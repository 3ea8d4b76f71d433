#pragma once
// Opening a local file with the user's program for it, and showing a file in
// the user's file manager. Never through a shell: xdg-open gets the path as
// its one argument.
#include <functional>
#include <string>

namespace ombrilo::desktop {

// xdg-open on the file; false when it could not be started.
bool OpenLocalFile(const std::string& utf8Path);

// org.freedesktop.FileManager1.ShowItems on the session bus with the file's
// URI; where no file manager offers that, the file's folder is opened
// instead. False when neither could be started.
bool ShowFileInFolder(const std::string& utf8Path);

// Tests replace the program starter (argument: what xdg-open would get);
// null restores xdg-open.
void SetDesktopOpener(std::function<bool(const std::string&)> opener);

}  // namespace ombrilo::desktop
