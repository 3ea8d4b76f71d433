#pragma once
// Opening a local file or a web address with the user's program for it, and
// showing a file in the user's file manager. Never through a shell: xdg-open
// gets the path or address as its one argument.
#include <functional>
#include <string>

namespace ombrilo::desktop {

// Why an open did not happen.
struct OpenFailure {
    std::string target;    // what the opener was given
    bool started = false;  // false: the opener could not be started (not installed)
    int exitCode = 0;      // the opener's failure status when it started
};
using OpenFailureFn = std::function<void(const OpenFailure&)>;

// Every open below returns false when the opener could not be started, and
// true when it runs. A failure is also told to onFailure, or to the reporter
// when onFailure is empty: at once when the opener could not be started, or
// later, on the main thread, when it ends with a failure status soon after
// its start (a later end is the opened program's own).
//
// xdg-open on the file.
bool OpenLocalFile(const std::string& utf8Path, OpenFailureFn onFailure = {});
// An http(s) address in the user's browser.
bool OpenWebAddress(const std::string& url, OpenFailureFn onFailure = {});
// org.freedesktop.FileManager1.ShowItems on the session bus with the file's
// URI; where no file manager offers that, the file's folder is opened
// instead.
bool ShowFileInFolder(const std::string& utf8Path, OpenFailureFn onFailure = {});

// The program's one place that tells the user about a failed open.
void SetOpenFailureReporter(OpenFailureFn reporter);

// Tests replace the program starter (argument: what xdg-open would get; the
// answer: whether it opened); null restores xdg-open.
void SetDesktopOpener(std::function<bool(const std::string&)> opener);

}  // namespace ombrilo::desktop
