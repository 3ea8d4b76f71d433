#pragma once
// The program's own stored files (settings, lists, records, logs). They are
// read with a size limit and never through a symbolic link, written through
// a temporary file that keeps the old file's mode, and every failed save and
// every file or record set aside is reported once: to the log, and through
// the handler the shell installs, to the user.
#include <cstddef>
#include <functional>
#include <string>

namespace ombrilo {

// Size limits on load. What is larger was not written by the program.
constexpr size_t kMaxIniFileBytes = 1 << 20;        // setting.ini, config-*.ini, config.ini
constexpr size_t kMaxRecordFileBytes = 4 << 20;     // modes, watermarks, scheduled tasks
constexpr size_t kMaxListFileBytes = 16 << 20;      // the recorded-file list
constexpr size_t kMaxRegistryValueBytes = 1 << 20;  // one value of the registry store
// The longest single value (an INI value, an XML attribute or text): a path
// is at most 4096 bytes, a watermark text a few lines.
constexpr size_t kMaxStoredValueChars = 8192;
// Most records a stored list of sources may hold (watermarks, one mode's
// scene); each one becomes a live capture source.
constexpr size_t kMaxStoredSceneRecords = 100;
// Mode of a stored file the program creates; an existing file keeps its own.
constexpr unsigned kStoredFileMode = 0600;

enum class StoredRead {
    Ok,
    Missing,   // nothing at the path
    Unusable,  // a link, a folder or device, larger than the limit, or unreadable
};
enum class StoredFileReason {
    None,
    Unreadable,    // damaged, not the expected format
    TooLarge,      // larger than its limit
    NotAFile,      // a symbolic link, folder or device where the file belongs
    ValueTooLong,  // one value longer than kMaxStoredValueChars
    BadRecords,    // records that could not be used were dropped
};

// Reads the whole file at path into out: never through a symbolic link and
// never more than maxBytes. why tells what made a file Unusable.
StoredRead ReadStoredFile(const std::string& utf8Path, size_t maxBytes, std::string& out,
                          StoredFileReason* why = nullptr);

// Writes bytes atomically (WriteFileAtomic: a new file gets kStoredFileMode,
// an existing one keeps its mode) and reports the result. False, with errno
// set, when the file was not written.
bool SaveStoredFile(const std::string& utf8Path, const std::string& bytes);

// Moves a stored file that cannot be used aside (KeepDamagedFileAside) and
// reports it; the path it was moved to, empty when that failed.
std::string SetStoredFileAside(const std::string& utf8Path, StoredFileReason why);
// Copies a stored file aside before records it held are dropped (the file is
// rewritten without them) and reports it; the copy's path, empty on failure.
std::string KeepStoredFileCopy(const std::string& utf8Path, StoredFileReason why);

// Opens a log file for appending: never through a symbolic link (a link, or
// a file with other hard links, where the log belongs is removed and a new
// file made) and never anything but a regular file. A new file gets mode.
// The descriptor, or -1.
int OpenLogFileForAppend(const std::string& utf8Path, unsigned mode = kStoredFileMode);

// Removes "<name>.tmp<pid>-<n>" files that a save killed half-way left in
// folder (and, with recursive, its sub-folders); a running process's own are
// left alone. The number removed.
int RemoveLeftoverTempFiles(const std::string& utf8Folder, bool recursive);

// What happened to a stored file, for the user.
struct StoredFileNotice {
    enum Kind { SaveFailed, SetAside, Dropped };
    Kind kind = SaveFailed;
    std::string path;    // the stored file
    std::string keptAs;  // where its old content is (SetAside, Dropped)
    int error = 0;       // errno of a failed save
    StoredFileReason reason = StoredFileReason::None;
};
using StoredFileHandler = std::function<void(const StoredFileNotice&)>;

// Installs the one handler (null removes it). Notices reported while none
// was installed are delivered to it now, in order. The handler may be called
// on any thread that saves.
void SetStoredFileHandler(StoredFileHandler handler);

// A save's result. A failure is logged and handed on only when the file's
// previous save succeeded (one notice per failing file until it saves
// again); a success after a failure is logged.
void ReportSaveResult(const std::string& utf8Path, bool ok, int error);
// A file set aside or records dropped: always logged and handed on.
void ReportStoredFileNotice(const StoredFileNotice& notice);

// English text of a reason, for the log.
const char* StoredFileReasonText(StoredFileReason why);

}  // namespace ombrilo
