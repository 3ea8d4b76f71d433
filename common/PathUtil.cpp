#include "common/PathUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <climits>
#include <cstdio>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "common/DataFolder.h"
#include "common/StrConv.h"

namespace fs = std::filesystem;
using ombrilo::FsPath;
using ombrilo::WidePath;

namespace {

bool IsSep(wchar_t c) { return c == L'/' || c == L'\\'; }

bool ReadAll(const std::wstring& path, std::string& data) {
    std::ifstream f(FsPath(path), std::ios::binary);
    if (!f) return false;
    data.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return !f.bad();
}

}  // namespace

fs::path ombrilo::FsPath(const std::wstring& path) { return fs::path(StrW2U8(path)); }
std::wstring ombrilo::WidePath(const fs::path& path) { return StrU82W(path.string()); }

void ToBackslashes(std::wstring& text) {
    for (auto& c : text)
        if (c == L'\\') c = L'/';
}

std::wstring ToForwardSlashes(const std::wstring& text) {
    std::wstring out = text;
    ToBackslashes(out);
    return out;
}

void AppendSeparator(std::wstring& text) {
    if (!text.empty() && !IsSep(text.back())) text += L'/';
}

void NormalizeDirPath(std::wstring& text) {
    AppendSeparator(text);
    ToBackslashes(text);
}

std::wstring StripTrailingSeparator(std::wstring& text) {
    // The root keeps its only separator.
    if (text.size() > 1 && IsSep(text.back())) text.pop_back();
    return text;
}

void MakeComparablePath(std::wstring& text) {
    // File names are case-sensitive here, so the comparable form keeps case.
    ToBackslashes(text);
    StripTrailingSeparator(text);
}

std::wstring GetComparablePath(const std::wstring& text) {
    std::wstring out = text;
    MakeComparablePath(out);
    return out;
}

bool IsSamePath(const std::wstring& a, const std::wstring& b) {
    std::wstring ca = GetComparablePath(a), cb = GetComparablePath(b);
    if (ca.empty() || cb.empty()) return false;
    return ca == cb;
}

bool GetExePath(std::wstring& out) {
    std::vector<char> buf(PATH_MAX + 1);
    ssize_t n = readlink("/proc/self/exe", buf.data(), PATH_MAX);
    if (n <= 0) return false;
    out = StrU82W(std::string(buf.data(), n));
    return true;
}

bool GetExeDir(std::wstring& out) {
    std::wstring exe;
    if (!GetExePath(exe)) return false;
    auto pos = exe.rfind(L'/');
    if (pos == std::wstring::npos) return false;
    std::wstring dir = exe.substr(0, pos);
    if (dir.empty()) dir = L"/";
    NormalizeDirPath(dir);
    out = dir;
    return true;
}

bool GetCurrentDir(std::wstring& out) {
    std::error_code ec;
    auto p = fs::current_path(ec);
    if (ec) return false;
    out = WidePath(p);
    if (out.empty() || out.back() != L'/') out += L'/';
    return true;
}

std::wstring GetTempDir() {
    std::error_code ec;
    auto p = fs::temp_directory_path(ec);
    if (ec) return {};
    std::wstring out = WidePath(p);
    NormalizeDirPath(out);
    return out;
}

std::wstring GetLocalAppDataDir() {
    std::string dir = XdgBaseFolder(XdgKind::Data);
    if (dir.empty()) return {};
    std::wstring out = StrU82W(dir);
    NormalizeDirPath(out);
    return out;
}

bool GetFullPath(const wchar_t* name, std::wstring& out) {
    if (!name) return false;
    std::error_code ec;
    std::wstring n = name;
    if (n.empty()) {
        out.clear();
        return true;
    }
    auto p = fs::absolute(FsPath(n), ec);
    out = ec ? std::wstring() : WidePath(p.lexically_normal());
    return true;
}

bool GetFullPathBackslashed(const wchar_t* name, std::wstring& out) {
    if (!GetFullPath(name, out)) return false;
    ToBackslashes(out);
    return true;
}

std::wstring GetFileNameOfPath(const std::wstring& path, bool noExtension) {
    std::wstring p = path;
    while (p.size() > 1 && IsSep(p.back())) p.pop_back();
    auto pos = p.find_last_of(L"/\\");
    std::wstring name = pos == std::wstring::npos ? p : p.substr(pos + 1);
    if (noExtension) {
        auto dot = name.rfind(L'.');
        if (dot != std::wstring::npos) name.erase(dot);
    }
    return name;
}

std::wstring GetDirOfPath(const std::wstring& path) {
    std::wstring p = path;
    ToBackslashes(p);
    if (p == L"/" || IsDirectoryPath(p)) return p;
    auto pos = p.rfind(L'/');
    if (pos == std::wstring::npos) return {};
    std::wstring dir = pos == 0 ? L"/" : p.substr(0, pos);
    NormalizeDirPath(dir);
    return dir;
}

std::wstring FindPathExtension(const std::wstring& path) {
    if (path.empty() || IsDirectoryPath(path)) return {};
    size_t dot = ombrilo::FindExtensionDot(path, L"/\\");
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot);
}

bool SplitPath(const std::wstring& path, std::wstring& drive, std::wstring& dir, std::wstring& name, std::wstring& ext,
               std::wstring& lastDirName, std::wstring& driveDir) {
    drive.clear();
    dir.clear();
    name.clear();
    ext.clear();
    lastDirName.clear();
    driveDir.clear();
    std::wstring full;
    if (!GetFullPathBackslashed(path.c_str(), full) || full.empty()) return false;
    if (IsDirectoryPath(full)) NormalizeDirPath(full);
    // The root is the "drive"; the folder part follows it without a leading '/'.
    drive = L"/";
    auto slash = full.rfind(L'/');
    std::wstring folder = full.substr(0, slash + 1);
    std::wstring leaf = full.substr(slash + 1);
    size_t start = folder.find_first_not_of(L'/');
    dir = start == std::wstring::npos ? std::wstring() : folder.substr(start);
    auto dot = leaf.rfind(L'.');
    if (dot == std::wstring::npos) {
        name = leaf;
    } else {
        name = leaf.substr(0, dot);
        ext = leaf.substr(dot);
    }
    size_t pos = 0;
    while (pos < dir.size()) {
        size_t next = dir.find(L'/', pos);
        if (next == std::wstring::npos) next = dir.size();
        std::wstring part = dir.substr(pos, next - pos);
        size_t a = part.find_first_not_of(L" \t\r\n"), b = part.find_last_not_of(L" \t\r\n");
        if (a != std::wstring::npos) lastDirName = part.substr(a, b - a + 1);
        pos = next + 1;
    }
    driveDir = drive + dir;
    return true;
}

std::wstring ReplaceExtension(const std::wstring& path, const std::wstring& newEnding) {
    std::wstring drive, dir, name, ext, last, driveDir;
    if (!SplitPath(path, drive, dir, name, ext, last, driveDir)) return {};
    return driveDir + name + newEnding;
}

bool PathAppendName(const std::wstring& path, const std::wstring& name, int mode, std::wstring& out) {
    out.clear();
    try {
        std::wstring p = path;
        while (!p.empty() && p.back() == L'\\') p.pop_back();
        while (!p.empty() && p.back() == L'/') p.pop_back();
        fs::path abs = fs::absolute(FsPath(p));
        std::wstring stem = WidePath(abs.stem()), extension = WidePath(abs.extension());
        std::wstring newStem;
        switch (mode) {
            case 0: newStem = name + stem; break;
            case 1: newStem = stem + name; break;
            case 2: newStem = name + stem + name; break;
            default: throw std::runtime_error("未知路径操作类型:" + std::to_string(mode));
        }
        fs::path result = abs.parent_path() / FsPath(newStem);
        out = StrU82W(result.generic_string()) + extension;
        return true;
    } catch (const std::exception& e) {
        std::wstring msg;
        ExceptionText(msg, e);
        out = L"PathAppendName->" + msg;
        return false;
    }
}

std::wstring GetPathDir(const std::wstring& path) {
    auto pos = path.rfind(L'/');
    if (pos == std::wstring::npos) return path;
    return path.substr(0, pos + 1);
}

std::wstring GetPathExt(const std::wstring& path) {
    size_t dot = ombrilo::FindExtensionDot(path, L"");
    return dot == std::wstring::npos ? std::wstring() : path.substr(dot + 1);
}

std::wstring GetPathFileName(const std::wstring& path, bool keepExtension) {
    auto pos = path.rfind(L'/');
    if (path.empty() || pos == std::wstring::npos) return {};
    std::wstring name = path.substr(pos + 1);
    if (keepExtension) return name;
    auto dot = name.rfind(L'.');
    if (dot == std::wstring::npos) return {};
    return name.substr(0, dot);
}

bool FileExists(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && fs::exists(FsPath(path), ec);
}

bool IsDirectoryPath(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && fs::is_directory(FsPath(path), ec);
}

bool IsPlainFile(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(FsPath(path), ec);
}

bool IsReadOnlyFile(const std::wstring& path) {
    struct stat st {};
    if (path.empty() || stat(StrW2U8(path).c_str(), &st) != 0) return false;
    return (st.st_mode & 0222) == 0;
}

namespace {
bool CanLock(const std::wstring& path, int flags) {
    int fd = open(StrW2U8(path).c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = flock(fd, LOCK_EX | LOCK_NB) == 0;
    close(fd);
    return ok;
}
}  // namespace

bool CanLockForRead(const std::wstring& path) { return CanLock(path, O_RDONLY); }
bool CanLockForReadWrite(const std::wstring& path) { return CanLock(path, O_RDWR); }

int64_t ombrilo::FileSizeOf(const std::wstring& path, bool mustOpen) {
    if (path.empty()) return -1;
    const std::string p = StrW2U8(path);
    struct stat st {};
    if (!mustOpen) return stat(p.c_str(), &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
    int fd = open(p.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    int r = fstat(fd, &st);
    close(fd);
    return r == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

int64_t QueryFileSize(const wchar_t* path) {
    if (!path || !*path) return -1;
    std::wstring full;
    if (!GetFullPath(path, full) || !FileExists(full)) return -1;
    return ombrilo::FileSizeOf(full, true);
}

bool MakeDirTree(const std::wstring& path) {
    std::error_code ec;
    for (size_t i = 1; i < path.size(); ++i) {
        if (IsSep(path[i])) {
            std::wstring prefix = path.substr(0, i + 1);
            if (!FileExists(prefix)) fs::create_directory(FsPath(prefix), ec);
        }
    }
    if (!path.empty() && !FileExists(path)) fs::create_directory(FsPath(path), ec);
    return true;
}

namespace {

// "name (n).ext" beside the wanted target, the first one free.
fs::path FreeSibling(const fs::path& target) {
    std::error_code ec;
    if (!fs::exists(target, ec)) return target;
    std::string stem = target.stem().string(), ext = target.extension().string();
    if (fs::is_directory(target, ec)) {
        stem = target.filename().string();
        ext.clear();
    }
    for (int i = 2; i < INT_MAX; ++i) {
        fs::path c = target.parent_path() / (stem + " (" + std::to_string(i) + ")" + ext);
        if (!fs::exists(c, ec)) return c;
    }
    return target;
}

fs::path TargetFor(const fs::path& src, const std::wstring& to) {
    fs::path t = FsPath(ToForwardSlashes(to));
    std::error_code ec;
    if (fs::is_directory(t, ec)) t /= src.filename();
    return t;
}

bool CopyOrMove(const std::wstring& from, const std::wstring& to, bool rename, bool move) {
    if (from.empty() || to.empty()) return false;
    fs::path src = FsPath(ToForwardSlashes(from));
    std::error_code ec;
    if (!fs::exists(src, ec)) return false;
    fs::path dst = TargetFor(src, to);
    if (fs::equivalent(src, dst, ec) && !rename) return false;
    if (rename) dst = FreeSibling(dst);
    if (move) {
        fs::rename(src, dst, ec);
        if (!ec) return true;
        ec.clear();  // across file systems: copy, then remove
    }
    fs::copy(src, dst,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing | fs::copy_options::copy_symlinks, ec);
    if (ec) return false;
    if (move) fs::remove_all(src, ec);
    return !ec;
}

}  // namespace

bool ShellCopyFiles(const std::wstring& from, const std::wstring& to, bool renameOnCollision) {
    return CopyOrMove(from, to, renameOnCollision, false);
}

bool ShellMoveFiles(const std::wstring& from, const std::wstring& to, bool renameOnCollision) {
    return CopyOrMove(from, to, renameOnCollision, true);
}

bool ShellDeleteFiles(const std::wstring& path) {
    if (path.empty()) return false;
    std::error_code ec;
    fs::path p = FsPath(ToForwardSlashes(path));
    if (!fs::exists(fs::symlink_status(p, ec))) return false;
    fs::remove_all(p, ec);
    return !ec;
}

bool MoveFileByCopy(const std::wstring& source, const std::wstring& target) {
    std::error_code ec;
    // Onto itself: removing the "old target" or the source would lose the file.
    if (fs::equivalent(FsPath(source), FsPath(target), ec)) return true;
    // The copy goes to a temporary file beside the target and replaces it only
    // when complete; the source goes only after that, so a failed copy loses
    // neither file.
    fs::path tmp = FsPath(target + L".move" + std::to_wstring(getpid()));
    if (!fs::copy_file(FsPath(source), tmp, fs::copy_options::overwrite_existing, ec) || ec) {
        fs::remove(tmp, ec);
        return false;
    }
    fs::rename(tmp, FsPath(target), ec);
    if (ec) {
        std::error_code e2;
        fs::remove(tmp, e2);
        return false;
    }
    fs::remove(FsPath(source), ec);
    return true;
}

bool DeleteFilesInFolder(const std::wstring& folder) {
    std::error_code ec;
    for (auto it = fs::directory_iterator(FsPath(folder), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::error_code e2;
        if (!it->is_directory(e2)) fs::remove(it->path(), e2);
    }
    return true;
}

bool WriteBytesToFile(const std::wstring& path, const void* bytes, size_t count) {
    if (path.empty() || !bytes || count == 0) return false;
    int fd = open(StrW2U8(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    auto p = static_cast<const char*>(bytes);
    size_t done = 0;
    while (done < count) {
        ssize_t n = write(fd, p + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            close(fd);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return close(fd) == 0;
}

bool WriteFileAtomic(const std::string& utf8Path, const std::string& bytes, unsigned mode) {
    // One temporary name per call, so that two writers of one file never
    // share a half-written temporary.
    static std::atomic<unsigned> serial{0};
    std::string tmp = utf8Path + ".tmp" + std::to_string(getpid()) + "-" + std::to_string(++serial);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
    if (fd < 0) return false;
    // The file keeps its mode: a private file stays private. What stands
    // there but is no regular file (a link, say) is replaced, not followed.
    struct stat old {};
    if (lstat(utf8Path.c_str(), &old) == 0 && S_ISREG(old.st_mode) && fchmod(fd, old.st_mode & 07777) != 0) {
        int saved = errno;
        close(fd);
        unlink(tmp.c_str());
        errno = saved;
        return false;
    }
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    bool ok = done == bytes.size() && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (ok && rename(tmp.c_str(), utf8Path.c_str()) == 0) return true;
    int saved = errno;
    unlink(tmp.c_str());
    errno = saved;
    return false;
}

namespace {
// "<file>.damaged-<local time>": where a damaged file or its copy is kept.
std::string DamagedCopyBase(const std::string& utf8Path) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return utf8Path + ".damaged-" + stamp;
}
}  // namespace

std::string KeepDamagedFileAside(const std::string& utf8Path) {
    const std::string base = DamagedCopyBase(utf8Path);
    for (int i = 0; i < 1000; ++i) {
        std::string target = i == 0 ? base : base + "-" + std::to_string(i);
        struct stat st {};
        if (lstat(target.c_str(), &st) == 0) continue;
        if (rename(utf8Path.c_str(), target.c_str()) == 0) return target;
        return std::string();
    }
    return std::string();
}

std::string KeepDamagedFileCopy(const std::string& utf8Path) {
    std::string data;
    if (!ReadAll(StrU82W(utf8Path), data)) return std::string();
    const std::string base = DamagedCopyBase(utf8Path);
    for (int i = 0; i < 1000; ++i) {
        std::string target = i == 0 ? base : base + "-" + std::to_string(i);
        int fd = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return std::string();
        }
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = write(fd, data.data() + done, data.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        bool ok = close(fd) == 0 && done == data.size();
        if (ok) return target;
        unlink(target.c_str());
        return std::string();
    }
    return std::string();
}

namespace {

std::mutex g_uniqueMutex;

// Candidates beside path: stem + suffix [+ "(n)"] + extension. The stem and
// extension come from the file name alone, so a name without a dot keeps its
// name (and gets no dot) instead of collapsing to "(n).".
std::wstring UniqueCandidate(const std::wstring& path, const std::wstring& suffix, int i) {
    std::wstring dir = GetPathDir(path);
    if (dir == path) dir.clear();
    std::wstring leaf = path.substr(dir.size());
    auto dot = leaf.rfind(L'.');
    std::wstring stem = dot == std::wstring::npos ? leaf : leaf.substr(0, dot);
    std::wstring ext = dot == std::wstring::npos ? std::wstring() : leaf.substr(dot);
    std::wstring c = dir + stem + suffix;
    if (i > 0) c += FormatString(L"(%d)", i - 1);
    return c + ext;
}

std::wstring FindUnique(const std::wstring& path, const std::wstring& suffix, bool reserve) {
    std::wstring candidate = path;
    for (int i = 0; i < INT_MAX; ++i) {
        if (reserve) {
            // Reserve atomically, so another process can't take the same name either.
            int fd = open(StrW2U8(candidate).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd >= 0) {
                close(fd);
                return candidate;
            }
            if (errno != EEXIST) return candidate;
        } else if (!FileExists(candidate)) {
            return candidate;
        }
        candidate = UniqueCandidate(path, suffix, i);
    }
    return candidate;
}

}  // namespace

std::wstring MakeUniqueFileName(const std::wstring& path, bool convert) {
    std::lock_guard<std::mutex> lock(g_uniqueMutex);
    return FindUnique(path, convert ? L"_convert" : L"", true);
}

std::wstring MakeUniqueAudioName(const std::wstring& path, bool audio) {
    return FindUnique(path, audio ? L"_sdAudio" : L"", false);
}

bool ReadFileWide(const std::wstring& path, std::wstring& out) {
    out.clear();
    std::string data;
    if (!ReadAll(path, data)) return false;
    // Read in chunks of 259 UTF-16 units; each chunk's text ends at its first zero.
    std::string units;
    for (size_t off = 0; off < data.size(); off += 518) {
        size_t len = std::min<size_t>(518, data.size() - off) & ~size_t(1);
        for (size_t i = 0; i < len; i += 2) {
            if (data[off + i] == 0 && data[off + i + 1] == 0) break;
            units.append(data, off + i, 2);
        }
    }
    out = Utf16LeToWide(units.data(), units.size());
    return true;
}

bool ReadTextFileChs(const std::wstring& path, std::wstring& out) {
    out.clear();
    if (path.empty()) return false;
    std::string data;
    if (!ReadAll(path, data)) return false;
    // Like a text stream, a bad byte ends the text; what came before is kept.
    DecodeCodePageAll(data, CP_GBK, out);
    return true;
}

bool ReadTextFileChsToBuffer(const std::wstring& path, void* buffer, uint64_t capacity) {
    if (path.empty() || !buffer) return false;
    std::string data;
    if (!ReadAll(path, data)) return false;
    if (data.size() >= capacity) return false;
    std::wstring text;
    DecodeCodePageAll(data, CP_GBK, text);
    std::string units = WideToUtf16Le(text);
    if (units.size() > capacity) return false;
    std::memcpy(buffer, units.data(), units.size());
    return true;
}
