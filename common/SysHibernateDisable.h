#pragma once
// Keeping the machine awake while recording, the power actions at the end of
// the process, start with the session, and desktop shortcuts.
#include "common/ThreadTask.h"

#include <atomic>
#include <string>

// Holds a logind sleep/idle inhibitor and suspends the X screensaver on a
// worker thread from Start until the object is destroyed. Without a bus or a
// display the worker still runs and simply holds nothing.
class CSysHibernateDisable {
public:
    CSysHibernateDisable() = default;
    virtual ~CSysHibernateDisable();
    CSysHibernateDisable(const CSysHibernateDisable&) = delete;
    CSysHibernateDisable& operator=(const CSysHibernateDisable&) = delete;

    bool Start();  // always true; a second Start while running does nothing
    bool IsRunning();

private:
    bool KeepAwake();

    threadtask<bool> m_worker;
    std::atomic<bool> m_stop{false};
};

// how: 0 log off, 1 shut down, 2 reboot. Non-zero when the session accepted
// the request; 0 for another value of how or a refused request. force is
// kept for the callers: logind applies its own policy either way.
int ExitWindowsAction(int how, bool force);

// Start with the session: an XDG autostart entry named after valueName that
// runs command (the program path, passed as one argument).
bool SetAutoRun(bool enable, const std::wstring& valueName, const std::wstring& command);
bool IsAutoRun(const std::wstring& valueName);

// A desktop entry at linkPath (".desktop" is added when missing) that starts
// target with args; the icon index has no meaning here.
bool CreateShellLink(const std::wstring& linkPath, const std::wstring& target, const std::wstring& args,
                     const std::wstring& description, const std::wstring& iconPath, int iconIndex);

bool CreateDirectories(const std::wstring& path);
// The folder of path; the root (and anything as short) is returned unchanged.
std::wstring GetParentFolder(const std::wstring& path);

// Quotes one argument for a desktop entry's Exec key; false when it holds a
// character that cannot appear there (line breaks).
bool QuoteDesktopExecArg(const std::string& arg, std::string& out);
// The autostart file of a value name; empty for a name that is not a plain
// file name.
std::string AutoRunEntryPath(const std::wstring& valueName);
