#include "common/StrUtil.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <cwctype>
#include <filesystem>
#include <mutex>
#include <random>
#include <thread>

#include "common/Md5.h"
#include "common/PathUtil.h"
#include "common/StrConv.h"
#include "common/TimeFormat.h"

namespace fs = std::filesystem;

std::wstring TrimChars(std::wstring text, std::wstring set) {
    if (text.empty() || set.empty()) return text;
    size_t a = text.find_first_not_of(set);
    if (a == std::wstring::npos) return {};
    size_t b = text.find_last_not_of(set);
    return text.substr(a, b - a + 1);
}

std::wstring TrimWhitespace(std::wstring text) {
    if (text.empty()) return text;
    for (const wchar_t* set : {L" ", L"\t", L"\r", L"\n"}) text = TrimChars(text, set);
    return text;
}

std::string TrimChars(const std::string& text, const std::string& set) {
    return WideByte2AcsiStr(TrimChars(Acsi2WideByteStr(text), Acsi2WideByteStr(set)));
}

std::string TrimWhitespace(const std::string& text) { return WideByte2AcsiStr(TrimWhitespace(Acsi2WideByteStr(text))); }

std::vector<std::wstring> ombrilo::CutAtAnyChar(const std::wstring& text, const std::wstring& delimiters,
                                                bool keepEmptyTail) {
    std::vector<std::wstring> parts;
    size_t from = 0;
    for (;;) {
        size_t at = text.find_first_of(delimiters, from);
        if (at == std::wstring::npos) {
            if (keepEmptyTail || from < text.size()) parts.push_back(text.substr(from));
            break;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + delimiters.size();
        if (from > text.size()) {
            if (keepEmptyTail) parts.emplace_back();
            break;
        }
    }
    return parts;
}

void SplitAtChars(const std::wstring& text, const std::wstring& delimiters, std::vector<std::wstring>& out, bool trim) {
    std::vector<std::wstring> parts;
    if (delimiters.empty()) {
        if (!text.empty()) parts.push_back(text);
    } else {
        parts = ombrilo::CutAtAnyChar(text, delimiters, false);
    }
    for (auto& part : parts) out.push_back(trim ? TrimWhitespace(part) : part);
}

std::wstring NextSerialText() {
    static std::atomic<int> serial{0};
    return std::to_wstring(serial++);
}

uint32_t ReadUInt32(const void* bytes, int order) {
    if (!bytes) return 0;
    const auto* b = static_cast<const uint8_t*>(bytes);
    if (order == -1) return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

void SplitByLength(const std::wstring& text, size_t partLength, std::vector<std::wstring>& out) {
    if (partLength == 0) partLength = 1;
    if (text.size() < partLength) {
        out.push_back(text);
        return;
    }
    size_t full = text.size() / partLength;
    for (size_t i = 0; i < full; ++i) out.push_back(text.substr(i * partLength, partLength));
    if (full * partLength < text.size()) out.push_back(text.substr(full * partLength));
}

std::wstring& ReplaceAll(std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
    if (search.empty()) return text;
    size_t pos = 0;
    while ((pos = text.find(search, pos)) != std::wstring::npos) {
        text.replace(pos, search.size(), replacement);
        pos += replacement.size();
    }
    return text;
}

std::wstring& ReplaceAllFromStart(std::wstring& text, const std::wstring& search, const std::wstring& replacement) {
    // A replacement holding the search text would never end.
    if (search.empty() || replacement.find(search) != std::wstring::npos) return text;
    size_t pos;
    while ((pos = text.find(search)) != std::wstring::npos) text.replace(pos, search.size(), replacement);
    return text;
}

std::wstring ReplaceFirst(std::wstring text, std::wstring search, std::wstring replacement) {
    if (text.empty() || search.empty()) return text;
    size_t pos = text.find(search);
    if (pos != std::wstring::npos) text.replace(pos, search.size(), replacement);
    return text;
}

std::wstring ChangeCase(const std::wstring& text, bool lower) {
    std::wstring out = text;
    for (auto& c : out) c = static_cast<wchar_t>(lower ? std::towlower(c) : std::towupper(c));
    return out;
}

std::string ChangeCaseA(const std::string& text, bool lower) {
    return WideByte2AcsiStr(ChangeCase(Acsi2WideByteStr(text), lower));
}

bool ContainsWhitespace(const std::wstring& text) { return text.find_first_of(L"\n\r \t") != std::wstring::npos; }

namespace {
std::mutex g_randMutex;
std::mt19937& Engine() {
    static std::mt19937 engine{std::random_device{}()};
    return engine;
}
}  // namespace

unsigned RandomNumber(unsigned bound, bool reseed) {
    std::lock_guard<std::mutex> lock(g_randMutex);
    if (reseed) Engine().seed(std::random_device{}() ^ static_cast<unsigned>(std::time(nullptr)));
    unsigned v = static_cast<unsigned>(Engine()());
    return bound ? v % bound : v;
}

std::wstring RandomString(size_t length) {
    std::wstring out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        switch (RandomNumber(3)) {
            case 0: out.push_back(static_cast<wchar_t>(L'A' + RandomNumber(26))); break;
            case 1: out.push_back(static_cast<wchar_t>(L'a' + RandomNumber(26))); break;
            default: out.push_back(static_cast<wchar_t>(L'0' + RandomNumber(10))); break;
        }
    }
    return out;
}

std::string RandomStringA(size_t length) { return WideByte2AcsiStr(RandomString(length)); }

namespace {
bool PathLeafOrParent(const std::wstring& path, std::wstring* leaf, std::wstring* parent) {
    if (path.size() < 2) return false;
    std::wstring p = path;
    if (p.back() == L'\\' || p.back() == L'/') p.pop_back();
    size_t sep = p.rfind(L'/');
    if (sep == std::wstring::npos) sep = p.rfind(L'\\');
    if (sep == std::wstring::npos || sep + 1 == p.size()) return false;
    std::wstring l = p.substr(sep + 1);
    if (leaf) *leaf = l;
    if (parent) *parent = p.substr(0, sep + 1);
    return !l.empty();
}
}  // namespace

bool GetPathLeaf(const std::wstring& path, std::wstring& leaf) {
    leaf.clear();
    return PathLeafOrParent(path, &leaf, nullptr);
}

bool GetPathParent(const std::wstring& path, std::wstring& parent) { return PathLeafOrParent(path, nullptr, &parent); }

std::string Md5HexOfBytes(const void* bytes, size_t count, bool lower) {
    unsigned char d[16];
    MD5Buffer(bytes, count, d);
    wchar_t hex[33];
    MD5DigestToHex(d, hex, sizeof hex, lower);
    return StrW2U8(hex);
}

std::string Md5HexOfString(const char* text, bool lower) {
    return Md5HexOfBytes(text, text ? std::strlen(text) : 0, lower);
}

std::wstring TextMd5Hex(const std::wstring& text, bool lower) {
    return Acsi2WideByteStr(Md5HexOfString(WideByte2AcsiStr(text).c_str(), lower));
}

std::wstring FileMd5Hex(const std::wstring& path, bool lower) {
    FILE* f = std::fopen(StrW2U8(path).c_str(), "rb");
    if (!f) return {};
    std::fclose(f);
    unsigned char d[16];
    MD5File(path, d);
    wchar_t hex[33];
    MD5DigestToHex(d, hex, sizeof hex, lower);
    return hex;
}

bool SameFileContent(const std::wstring& a, const std::wstring& b) {
    if (!FileExists(a) || !FileExists(b)) return false;
    std::wstring ha = FileMd5Hex(a), hb = FileMd5Hex(b);
    return !ha.empty() && ha == hb;
}

bool ClearDirectory(const std::wstring& pathOrPattern, bool removeFolders) {
    std::wstring folder, pattern = L"*";
    if (pathOrPattern.find(L"*.") != std::wstring::npos || pathOrPattern.find(L".*") != std::wstring::npos) {
        auto pos = pathOrPattern.rfind(L'/');
        folder = pos == std::wstring::npos ? L"./" : pathOrPattern.substr(0, pos + 1);
        pattern = pathOrPattern.substr(pos == std::wstring::npos ? 0 : pos + 1);
        if (pattern == L"*.*") pattern = L"*";  // every entry, dotted or not
    } else {
        folder = pathOrPattern;
        if (folder.empty() || (folder.back() != L'/' && folder.back() != L'\\')) folder += L'/';
    }
    std::string pat = StrW2U8(pattern);
    std::error_code ec;
    for (auto it = fs::directory_iterator(fs::path(StrW2U8(folder)), ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (fnmatch(pat.c_str(), name.c_str(), FNM_PERIOD) != 0 && pattern != L"*") continue;
        std::wstring full = folder + StrU82W(name);
        std::error_code e2;
        if (it->is_directory(e2) && !it->is_symlink(e2)) {
            ClearDirectory(full, removeFolders);
            if (removeFolders) fs::remove(fs::path(StrW2U8(full)), e2);
        } else {
            ShellDeleteFiles(full);
        }
    }
    return true;
}

bool RemoveDirectoryTree(const std::wstring& folder, bool removeFolders) {
    ClearDirectory(folder, removeFolders);
    std::error_code ec;
    return fs::remove(fs::path(StrW2U8(folder)), ec) && !ec;
}

int EnsureDirectory(const std::wstring& path) {
    if (FileExists(path)) return 0;
    std::error_code ec;
    fs::create_directories(fs::path(StrW2U8(path)), ec);
    return (!ec && IsDirectoryPath(path)) ? 0 : -1;
}

int EnsureParentDirectory(const std::wstring& path) {
    if (FileExists(path)) return 0;
    std::wstring drive, dir, name, ext, last, driveDir;
    if (!SplitPath(path, drive, dir, name, ext, last, driveDir)) return -1;
    return EnsureDirectory(driveDir) == 0 ? 0 : -1;
}

int CreateDirRecursive(const wchar_t* path) {
    if (!path) return 22;
    std::wstring p = path;
    if (IsDirectoryPath(p)) return 0;
    while (!p.empty() && (p.back() == L'/' || p.back() == L'\\')) p.pop_back();
    if (p.empty()) return -1;
    // A leading '/' is the root, which always exists: start after it.
    for (size_t i = 1; i < p.size(); ++i) {
        if (p[i] != L'/' && p[i] != L'\\') continue;
        std::string cut = StrW2U8(p.substr(0, i));
        if (access(cut.c_str(), F_OK) != 0 && mkdir(cut.c_str(), 0755) != 0) return -1;
        p[i] = L'/';
    }
    if (mkdir(StrW2U8(p).c_str(), 0755) == 0) return 0;
    return IsDirectoryPath(p) ? 0 : -1;
}

int CreateDirRecursiveA(const char* path) {
    if (!path) return 22;
    return CreateDirRecursive(Acsi2WideByteStr(path).c_str());
}

bool IsDirectoryWritable(const std::wstring& folder) {
    if (folder.empty()) return false;
    std::wstring dir = folder;
    NormalizeDirPath(dir);
    if (!IsDirectoryPath(dir)) return false;
    std::wstring probe;
    bool created = false;
    for (int attempt = 0; attempt < 5; ++attempt) {
        probe = FormatString(L"%ls%ls.txt", dir, FormatLocalTime(L"%.4d%.2d%.2d#%.2d-%.2d-%.2d.%.3d"));
        int fd = open(StrW2U8(probe).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            created = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!created || !IsPlainFile(probe)) return false;
    return ShellDeleteFiles(probe);
}

int IsWow64() { return 0; }  // no 32-bit-on-64-bit layer on this platform

bool ReleaseSemaphoreRetry(sem_t* semaphore, int releaseCount, long* previousCount) {
    if (!semaphore) return false;
    if (previousCount) {
        int v = 0;
        sem_getvalue(semaphore, &v);
        *previousCount = v;
    }
    for (int i = 0; i < releaseCount; ++i) {
        while (sem_post(semaphore) != 0) {
            if (errno != EOVERFLOW) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    return true;
}

bool QueryInternetState(unsigned* flags) {
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool up = false;
    for (auto* a = list; a; a = a->ifa_next) {
        if (a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) && !(a->ifa_flags & IFF_LOOPBACK))
            up = true;
    }
    freeifaddrs(list);
    if (flags) *flags = up ? INTERNET_CONNECTION_LAN : 0;
    return up;
}
