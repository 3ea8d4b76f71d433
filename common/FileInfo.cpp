#include "common/FileInfo.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <iomanip>
#include <sstream>

#include "common/StrConv.h"

namespace {
SYSTEMTIME ToLocal(int64_t sec, long nsec) {
    std::tm t{};
    time_t v = static_cast<time_t>(sec);
    if (!localtime_r(&v, &t)) return SYSTEMTIME{};
    return SystemTimeFromTm(t, static_cast<int>(nsec / 1000000));
}
}  // namespace

CFileInfo::CFileInfo(const std::wstring& path) { Read(path); }

bool CFileInfo::Read(const std::wstring& path) {
    m_path = path;
    struct statx sx {};
    if (path.empty() || statx(AT_FDCWD, StrW2U8(path).c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return false;
    // Birth time where the file system keeps it, else the last status change.
    if (sx.stx_mask & STATX_BTIME)
        m_created = ToLocal(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec);
    else
        m_created = ToLocal(sx.stx_ctime.tv_sec, sx.stx_ctime.tv_nsec);
    m_accessed = ToLocal(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    m_written = ToLocal(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    m_size = S_ISDIR(sx.stx_mode) ? 0 : sx.stx_size;
    return true;
}

SYSTEMTIME CFileInfo::GetTime(int which) const {
    switch (which) {
        case 0: return m_created;
        case 1: return m_accessed;
        case 2: return m_written;
        default: return SYSTEMTIME{};
    }
}

std::wstring CFileInfo::FormatTime(int which, const std::wstring& separator, bool year, bool month, bool day, bool hour,
                                   bool minute, bool second) const {
    SYSTEMTIME t = GetTime(which);
    std::wstring out;
    if (year) out += FormatString(L"%04d%ls", int(t.wYear), separator);
    const std::pair<bool, int> rest[] = {
        {month, t.wMonth}, {day, t.wDay}, {hour, t.wHour}, {minute, t.wMinute}, {second, t.wSecond}};
    for (auto [want, v] : rest)
        if (want) out += FormatString(L"%02d%ls", v, separator);
    // Drop the separator after the last field.
    if (!separator.empty() && out.size() >= separator.size() &&
        out.compare(out.size() - separator.size(), separator.size(), separator) == 0)
        out.erase(out.size() - separator.size());
    return out;
}

std::wstring CFileInfo::FormatSize() const {
    const wchar_t* unit = nullptr;
    double value = ScaleToSizeUnit(m_size, &unit);
    std::wostringstream os;
    os.imbue(std::locale::classic());
    os << value << unit;
    return os.str();
}

std::wstring CFileInfo::GetExtension() const {
    auto pos = m_path.rfind(L'.');
    if (m_path.empty() || pos == std::wstring::npos) return {};
    return m_path.substr(pos + 1);
}

std::wstring CFileInfo::GetDirectory() const {
    auto pos = m_path.rfind(L'/');
    if (pos == std::wstring::npos) return {};
    return m_path.substr(0, pos);
}

std::wstring CFileInfo::GetTitle() const {
    std::wstring dir = GetDirectory();
    std::wstring name =
        dir.empty() && m_path.rfind(L'/') == std::wstring::npos ? m_path : m_path.substr(dir.size() + 1);
    if (name.empty()) return name;
    auto dot = name.rfind(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}
