#include "common/StoredFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "common/Log.h"
#include "common/PathUtil.h"

namespace ombrilo {

namespace {

std::mutex g_noticeLock;
StoredFileHandler g_handler;
std::vector<StoredFileNotice> g_pending;
std::set<std::string> g_failingSaves;

void Deliver(const StoredFileNotice& notice) {
    StoredFileHandler handler;
    {
        std::lock_guard<std::mutex> lock(g_noticeLock);
        if (!g_handler) {
            g_pending.push_back(notice);
            return;
        }
        handler = g_handler;
    }
    handler(notice);
}

bool IsDigits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// The pid of a save's temporary "<name>.tmp<pid>-<n>", or 0 for any other name.
long TempFilePid(const std::string& name) {
    size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at == 0) return 0;
    std::string rest = name.substr(at + 4);
    size_t dash = rest.find('-');
    if (dash == std::string::npos) return 0;
    std::string pid = rest.substr(0, dash), serial = rest.substr(dash + 1);
    if (!IsDigits(pid) || !IsDigits(serial) || pid.size() > 9) return 0;
    return std::stol(pid);
}

}  // namespace

const char* StoredFileReasonText(StoredFileReason why) {
    switch (why) {
        case StoredFileReason::None: return "";
        case StoredFileReason::Unreadable: return "it could not be read";
        case StoredFileReason::TooLarge: return "it is larger than such a file can be";
        case StoredFileReason::NotAFile: return "a link, folder or device is where the file belongs";
        case StoredFileReason::ValueTooLong: return "it holds a value longer than such a value can be";
        case StoredFileReason::BadRecords: return "it holds records that could not be used";
    }
    return "";
}

StoredRead ReadStoredFile(const std::string& utf8Path, size_t maxBytes, std::string& out, StoredFileReason* why) {
    out.clear();
    if (why) *why = StoredFileReason::None;
    auto unusable = [&](StoredFileReason r) {
        out.clear();
        if (why) *why = r;
        return StoredRead::Unusable;
    };
    if (utf8Path.empty()) return StoredRead::Missing;
    // No link is followed, and a FIFO in the file's place does not block.
    int fd = open(utf8Path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return StoredRead::Missing;
        return unusable(errno == ELOOP ? StoredFileReason::NotAFile : StoredFileReason::Unreadable);
    }
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        close(fd);
        return unusable(StoredFileReason::Unreadable);
    }
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return unusable(StoredFileReason::NotAFile);
    }
    if (static_cast<uint64_t>(st.st_size) > maxBytes) {
        close(fd);
        return unusable(StoredFileReason::TooLarge);
    }
    // Read one byte past the limit: a file growing meanwhile is caught too.
    out.resize(static_cast<size_t>(st.st_size) + 1);
    size_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (out.size() > maxBytes) break;
            out.resize(std::min(out.size() * 2, maxBytes + 1));
        }
        ssize_t n = read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return unusable(StoredFileReason::Unreadable);
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got > maxBytes) return unusable(StoredFileReason::TooLarge);
    out.resize(got);
    return StoredRead::Ok;
}

bool SaveStoredFile(const std::string& utf8Path, const std::string& bytes) {
    bool ok = WriteFileAtomic(utf8Path, bytes, kStoredFileMode);
    int error = ok ? 0 : errno;
    ReportSaveResult(utf8Path, ok, error);
    errno = error;
    return ok;
}

namespace {

// Keeps the damaged file (moved or copied) and tells the user once.
std::string KeepAndNotify(const std::string& utf8Path, StoredFileReason why, StoredFileNotice::Kind kind,
                          std::string (*keep)(const std::string&)) {
    StoredFileNotice notice;
    notice.kind = kind;
    notice.path = utf8Path;
    notice.reason = why;
    notice.keptAs = keep(utf8Path);
    ReportStoredFileNotice(notice);
    return notice.keptAs;
}

}  // namespace

std::string SetStoredFileAside(const std::string& utf8Path, StoredFileReason why) {
    return KeepAndNotify(utf8Path, why, StoredFileNotice::SetAside, KeepDamagedFileAside);
}

std::string KeepStoredFileCopy(const std::string& utf8Path, StoredFileReason why) {
    return KeepAndNotify(utf8Path, why, StoredFileNotice::Dropped, KeepDamagedFileCopy);
}

int OpenLogFileForAppend(const std::string& utf8Path, unsigned mode) {
    if (utf8Path.empty()) return -1;
    const int flags = O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    for (int attempt = 0; attempt < 2; ++attempt) {
        int fd = open(utf8Path.c_str(), flags, static_cast<mode_t>(mode));
        if (fd < 0) {
            // A link where the log belongs: the link goes, never its target.
            if (errno == ELOOP && attempt == 0 && unlink(utf8Path.c_str()) == 0) continue;
            return -1;
        }
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1) return fd;
        close(fd);
        // A file with another name elsewhere (a hard link) is not the log's own.
        if (attempt == 0 && S_ISREG(st.st_mode) && unlink(utf8Path.c_str()) == 0) continue;
        return -1;
    }
    return -1;
}

int RemoveLeftoverTempFiles(const std::string& utf8Folder, bool recursive) {
    int removed = 0;
    DIR* dir = opendir(utf8Folder.c_str());
    if (!dir) return 0;
    std::string base = utf8Folder;
    if (!base.empty() && base.back() != '/') base += '/';
    std::vector<std::string> subFolders;
    while (dirent* e = readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        std::string path = base + name;
        struct stat st {};
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            if (recursive) subFolders.push_back(path);
            continue;
        }
        if (!S_ISREG(st.st_mode)) continue;
        long pid = TempFilePid(name);
        if (pid <= 0 || pid == static_cast<long>(getpid())) continue;
        // A save of a process still running may be under way.
        if (kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        if (unlink(path.c_str()) == 0) {
            ++removed;
            LogLine(LogLevel::Info, "files", "removed the left-over temporary file " + path);
        }
    }
    closedir(dir);
    for (const std::string& sub : subFolders) removed += RemoveLeftoverTempFiles(sub, true);
    return removed;
}

void SetStoredFileHandler(StoredFileHandler handler) {
    std::vector<StoredFileNotice> pending;
    {
        std::lock_guard<std::mutex> lock(g_noticeLock);
        g_handler = std::move(handler);
        if (!g_handler) return;
        pending.swap(g_pending);
    }
    for (const StoredFileNotice& notice : pending) Deliver(notice);
}

void ReportSaveResult(const std::string& utf8Path, bool ok, int error) {
    {
        std::lock_guard<std::mutex> lock(g_noticeLock);
        if (ok) {
            if (g_failingSaves.erase(utf8Path) == 0) return;
        } else if (!g_failingSaves.insert(utf8Path).second) {
            return;
        }
    }
    if (ok) {
        LogLine(LogLevel::Info, "files", "saved " + utf8Path + " again");
        return;
    }
    LogLine(LogLevel::Error, "files", "could not save " + utf8Path + ": " + std::strerror(error));
    StoredFileNotice notice;
    notice.kind = StoredFileNotice::SaveFailed;
    notice.path = utf8Path;
    notice.error = error;
    Deliver(notice);
}

void ReportStoredFileNotice(const StoredFileNotice& notice) {
    std::string text = notice.path + " " + StoredFileReasonText(notice.reason);
    if (notice.kind == StoredFileNotice::SetAside)
        text += notice.keptAs.empty() ? "; it could not be moved aside" : "; it was moved to " + notice.keptAs;
    else if (notice.kind == StoredFileNotice::Dropped)
        text += notice.keptAs.empty() ? "; those were dropped, no copy could be kept"
                                      : "; those were dropped, the file as it was is kept as " + notice.keptAs;
    LogLine(LogLevel::Warning, "files", text);
    Deliver(notice);
}

}  // namespace ombrilo
