#pragma once
// Path and whole-file helpers. '/' is the only separator here: the helpers
// that bring text into "native" form turn any '\' into '/', and a folder path
// in folder form ends with one '/'. The root "/" plays the part of a drive.
#include <cstdint>
#include <filesystem>
#include <string>

namespace ombrilo {
// The one road between wide text and file-system paths: UTF-8 both ways.
// Never build a std::filesystem::path from a std::wstring or ask one for
// wstring(): the standard library converts those with the "C" locale's
// codecvt whatever the process locale is, and throws on any non-ASCII
// character.
std::filesystem::path FsPath(const std::wstring& path);
std::wstring WidePath(const std::filesystem::path& path);

// Index of the dot that starts path's extension: the last '.' after the last
// of separators, or of the whole path when separators is empty; npos when
// there is none. The one rule behind every extension helper's variant.
template <class S>
size_t FindExtensionDot(const S& path, const typename S::value_type* separators) {
    size_t dot = path.rfind(typename S::value_type('.'));
    if (dot == S::npos || !separators || !*separators) return dot;
    size_t sep = path.find_last_of(separators);
    return sep != S::npos && dot < sep ? S::npos : dot;
}

// Size of the file or folder entry at path from its metadata; -1 when there
// is none, or with mustOpen when it does not open for reading.
int64_t FileSizeOf(const std::wstring& path, bool mustOpen);
}  // namespace ombrilo

// Separators and folder form.
void ToBackslashes(std::wstring& text);  // to the native separator '/'
std::wstring ToForwardSlashes(const std::wstring& text);
void AppendSeparator(std::wstring& text);
void NormalizeDirPath(std::wstring& text);
std::wstring StripTrailingSeparator(std::wstring& text);
void MakeComparablePath(std::wstring& text);
std::wstring GetComparablePath(const std::wstring& text);
bool IsSamePath(const std::wstring& a, const std::wstring& b);

// Program and system folders.
bool GetExePath(std::wstring& out);
bool GetExeDir(std::wstring& out);
bool GetCurrentDir(std::wstring& out);
std::wstring GetTempDir();
std::wstring GetLocalAppDataDir();

// Full paths, names and extensions.
bool GetFullPath(const wchar_t* name, std::wstring& out);
bool GetFullPathBackslashed(const wchar_t* name, std::wstring& out);
std::wstring GetFileNameOfPath(const std::wstring& path, bool noExtension);
std::wstring GetDirOfPath(const std::wstring& path);
std::wstring FindPathExtension(const std::wstring& path);
bool SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& dir, std::wstring& name, std::wstring& ext,
               std::wstring& lastDirName, std::wstring& driveDir);
std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& newEnding);
bool PathAppendName(const std::wstring& path, const std::wstring& name, int mode, std::wstring& out);
std::wstring GetPathDir(const std::wstring& path);
std::wstring GetPathExt(const std::wstring& path);
std::wstring GetPathFileName(const std::wstring& path, bool keepExtension);

// Tests.
bool FileExists(const std::wstring& path);
bool IsDirectoryPath(const std::wstring& path);
bool IsPlainFile(const std::wstring& path);
bool IsReadOnlyFile(const std::wstring& path);
// No share modes here: "held" means another holder of an exclusive flock.
bool CanLockForRead(const std::wstring& path);
bool CanLockForReadWrite(const std::wstring& path);
int64_t QueryFileSize(const wchar_t* path);

// Creating, copying, moving and deleting.
bool MakeDirTree(const std::wstring& path);
bool ShellCopyFiles(const std::wstring& from, const std::wstring& to, bool renameOnCollision);
bool ShellMoveFiles(const std::wstring& from, const std::wstring& to, bool renameOnCollision);
bool ShellDeleteFiles(const std::wstring& path);
// Copies source over target, then deletes source. False, with both files
// left as they were, when the copy fails.
bool MoveFileByCopy(const std::wstring& source, const std::wstring& target);
bool DeleteFilesInFolder(const std::wstring& folder);
bool WriteBytesToFile(const std::wstring& path, const void* bytes, size_t count);
// Writes bytes to a new temporary file beside path (created with mode) and
// renames it over path: readers see the old content or the new, never a
// part. An existing file keeps its mode (mode is for a new one); a link at
// path is replaced by the file, its target left alone. On failure nothing
// is left behind and errno tells why.
bool WriteFileAtomic(const std::string& utf8Path, const std::string& bytes, unsigned mode = 0644);
// Renames a data file that could not be read to "<name>.damaged-<local time
// stamp>" (a number added when that exists), so that the next save does not
// overwrite it. The new path, empty when the rename failed.
std::string KeepDamagedFileAside(const std::string& utf8Path);
// Copies the file (which stays) to such a name, mode 0600: kept before
// records the program could not use are dropped from it. The copy's path,
// empty on failure.
std::string KeepDamagedFileCopy(const std::string& utf8Path);
std::wstring MakeUniqueFileName(const std::wstring& path, bool convert);
std::wstring MakeUniqueAudioName(const std::wstring& path, bool audio);

// Reading whole files.
bool ReadFileWide(const std::wstring& path, std::wstring& out);
// GBK text files, decoded with iconv (the process locale is never touched).
bool ReadTextFileChs(const std::wstring& path, std::wstring& out);
// Copies the text as UTF-16 units (2 bytes each) into buffer.
bool ReadTextFileChsToBuffer(const std::wstring& path, void* buffer, uint64_t capacity);
