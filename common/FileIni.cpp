#include "common/FileIni.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <limits>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>

#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "common/StrUtil.h"

namespace {

// One writer at a time inside the process; the rename keeps readers safe.
std::mutex g_iniMutex;

enum class Encoding { Utf16Le, Utf8Bom, Utf8 };

struct IniText {
    Encoding encoding = Encoding::Utf16Le;
    std::vector<std::wstring> lines;
    bool exists = false;
};

IniText Load(const std::wstring& path) {
    IniText ini;
    std::string u8 = StrW2U8(path), data;
    ombrilo::StoredFileReason why = ombrilo::StoredFileReason::None;
    switch (ombrilo::ReadStoredFile(u8, ombrilo::kMaxIniFileBytes, data, &why)) {
        case ombrilo::StoredRead::Missing: return ini;
        case ombrilo::StoredRead::Unusable:
            // Kept for the user; the next write starts a new file.
            ombrilo::SetStoredFileAside(u8, why);
            return ini;
        case ombrilo::StoredRead::Ok: break;
    }
    ini.exists = true;
    std::wstring text;
    if (data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0xFF &&
        static_cast<unsigned char>(data[1]) == 0xFE) {
        text = Utf16LeToWide(data.data() + 2, data.size() - 2);
    } else if (data.size() >= 3 && data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        ini.encoding = Encoding::Utf8Bom;
        DecodeCodePageAll(data.substr(3), CP_UTF8, text);
    } else {
        ini.encoding = data.empty() ? Encoding::Utf16Le : Encoding::Utf8;
        DecodeCodePageAll(data, CP_UTF8, text);
    }
    // CRLF, LF or a lone CR ends a line: a value never holds a line break,
    // so what is read is what a write of it gives back.
    size_t start = 0;
    while (start < text.size()) {
        size_t nl = text.find_first_of(L"\r\n", start);
        size_t end = nl == std::wstring::npos ? text.size() : nl;
        ini.lines.push_back(text.substr(start, end - start));
        if (nl == std::wstring::npos) break;
        start = nl + 1;
        if (text[nl] == L'\r' && start < text.size() && text[start] == L'\n') ++start;
    }
    for (const std::wstring& line : ini.lines) {
        if (line.size() <= ombrilo::kMaxStoredValueChars + 256) continue;
        // No value of these files is that long; every read would carry it.
        ombrilo::SetStoredFileAside(u8, ombrilo::StoredFileReason::ValueTooLong);
        return IniText();
    }
    return ini;
}

std::string Serialize(const IniText& ini) {
    std::wstring text;
    for (const auto& l : ini.lines) text += l + L"\r\n";
    switch (ini.encoding) {
        case Encoding::Utf16Le: return std::string("\xFF\xFE", 2) + WideToUtf16Le(text);
        case Encoding::Utf8Bom: return "\xEF\xBB\xBF" + StrW2U8(text);
        default: return StrW2U8(text);
    }
}

std::wstring Lower(const std::wstring& s) {
    std::wstring out = s;
    for (auto& c : out) c = static_cast<wchar_t>(std::towlower(c));
    return out;
}

std::wstring Trim(const std::wstring& s) {
    size_t a = s.find_first_not_of(L" \t");
    if (a == std::wstring::npos) return {};
    size_t b = s.find_last_not_of(L" \t");
    return s.substr(a, b - a + 1);
}

// A section header's name, or nothing.
bool SectionName(const std::wstring& line, std::wstring& name) {
    std::wstring t = Trim(line);
    if (t.empty() || t[0] != L'[') return false;
    size_t close = t.find(L']');
    name = Trim(t.substr(1, close == std::wstring::npos ? std::wstring::npos : close - 1));
    return true;
}

bool KeyValue(const std::wstring& line, std::wstring& key, std::wstring& value) {
    size_t eq = line.find(L'=');
    if (eq == std::wstring::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return !key.empty();
}

struct Location {
    long sectionLine = -1;  // header line of the section
    long lastLine = -1;     // last non-blank line inside the section
    long keyLine = -1;
    std::wstring keySpelling;
    std::wstring value;
};

Location Find(const IniText& ini, const std::wstring& section, const std::wstring& key) {
    Location loc;
    std::wstring wantSection = Lower(Trim(section)), wantKey = Lower(Trim(key));
    bool inside = false;
    for (size_t i = 0; i < ini.lines.size(); ++i) {
        std::wstring name, k, v;
        if (SectionName(ini.lines[i], name)) {
            if (inside) break;  // only the first section of that name counts
            if (Lower(name) == wantSection) {
                inside = true;
                loc.sectionLine = loc.lastLine = static_cast<long>(i);
            }
            continue;
        }
        if (!inside) continue;
        if (!Trim(ini.lines[i]).empty()) loc.lastLine = static_cast<long>(i);
        if (loc.keyLine < 0 && KeyValue(ini.lines[i], k, v) && Lower(k) == wantKey) {
            loc.keyLine = static_cast<long>(i);
            loc.keySpelling = k;
            loc.value = v;
        }
    }
    return loc;
}

template <class T>
T ParseInteger(const std::wstring& text) {
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    bool neg = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) neg = text[i++] == L'-';
    __int128 v = 0;
    const __int128 limit = neg ? -static_cast<__int128>(std::numeric_limits<T>::min())
                               : static_cast<__int128>(std::numeric_limits<T>::max());
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        v = v * 10 + (text[i] - L'0');
        if (v > limit) v = limit;  // clamp like the C runtime does
    }
    return static_cast<T>(neg ? -v : v);
}

}  // namespace

int32_t WToI(const std::wstring& text) { return ParseInteger<int32_t>(text); }
int64_t WToI64(const std::wstring& text) { return ParseInteger<int64_t>(text); }

double WToF(const std::wstring& text) {
    // Numbers in stored files never depend on the locale: parse in ASCII.
    std::string s;
    size_t i = 0;
    while (i < text.size() && std::iswspace(text[i])) ++i;
    for (; i < text.size() && text[i] < 128; ++i) s.push_back(static_cast<char>(text[i]));
    size_t p = 0;
    if (!s.empty() && s[0] == '+') p = 1;
    double v = 0;
    auto r = std::from_chars(s.data() + p, s.data() + s.size(), v);
    if (r.ec == std::errc::invalid_argument) return 0;
    return v;
}

size_t ProfileReadString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                         std::wstring& out) {
    std::lock_guard<std::mutex> lock(g_iniMutex);
    out.clear();
    IniText ini = Load(path);
    Location loc = Find(ini, section, key);
    if (loc.keyLine < 0) return 0;
    out = loc.value.substr(0, 259);  // the profile reader's buffer cut
    return out.size();
}

namespace {

// Sets key=value in the parsed text: in place, at the end of its section or
// in a new section at the end; every other line is kept.
bool ApplyWrite(IniText& ini, const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    if (Trim(section).empty() || Trim(key).empty()) return false;
    // A line break in the value would forge further keys.
    std::wstring v = value.substr(0, value.find_first_of(L"\r\n"));
    Location loc = Find(ini, section, key);
    if (loc.keyLine >= 0) {
        ini.lines[loc.keyLine] = loc.keySpelling + L"=" + v;
    } else if (loc.sectionLine >= 0) {
        ini.lines.insert(ini.lines.begin() + loc.lastLine + 1, Trim(key) + L"=" + v);
    } else {
        ini.lines.push_back(L"[" + Trim(section) + L"]");
        ini.lines.push_back(Trim(key) + L"=" + v);
    }
    return true;
}

}  // namespace

bool ProfileWriteString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value) {
    if (path.empty()) return false;
    std::lock_guard<std::mutex> lock(g_iniMutex);
    IniText ini = Load(path);
    if (!ApplyWrite(ini, section, key, value)) return false;
    return ombrilo::SaveStoredFile(StrW2U8(path), Serialize(ini));
}

bool ProfileCreateFile(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(g_iniMutex);
    // O_EXCL: nothing that stands there, a link included, is opened.
    int fd = open(StrW2U8(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, ombrilo::kStoredFileMode);
    if (fd < 0) return false;
    bool ok = write(fd, "\xFF\xFE", 2) == 2;
    return close(fd) == 0 && ok;
}

// Writes collected in memory until CommitUpdate.
struct CFileIni::Batch {
    IniText ini;
};

void CFileIni::BeginUpdate() {
    std::lock_guard<std::mutex> lock(g_iniMutex);
    m_batch = std::make_shared<Batch>();
    m_batch->ini = Load(m_path);
}

bool CFileIni::CommitUpdate() {
    if (!m_batch) return false;
    std::shared_ptr<Batch> batch = std::move(m_batch);
    m_batch.reset();
    if (m_path.empty()) return false;
    std::lock_guard<std::mutex> lock(g_iniMutex);
    return ombrilo::SaveStoredFile(StrW2U8(m_path), Serialize(batch->ini));
}

void CFileIni::SetFilePath(const std::wstring& path) {
    m_path = path;
    if (!path.empty()) ProfileCreateFile(path);  // does nothing when it exists
}

bool CFileIni::WriteInt(const std::wstring& key, int32_t value) {
    return WriteSz(key, FormatString(L"%d", value).c_str());
}
bool CFileIni::WriteDword(const std::wstring& key, uint32_t value) {
    return WriteInt(key, static_cast<int32_t>(value));
}
bool CFileIni::WriteByte(const std::wstring& key, uint8_t value) { return WriteInt(key, value); }
bool CFileIni::WriteBool(const std::wstring& key, bool value) { return WriteInt(key, value ? 1 : 0); }
bool CFileIni::WriteInt64(const std::wstring& key, int64_t value) {
    return WriteSz(key, FormatString(L"%lld", static_cast<long long>(value)).c_str());
}
bool CFileIni::WriteFloat(const std::wstring& key, float value) { return WriteDouble(key, static_cast<double>(value)); }
bool CFileIni::WriteDouble(const std::wstring& key, double value) {
    // "%f" of the C locale whatever the user's locale: 1.000000, never 1,000000.
    char buf[400];
    auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 6);
    if (r.ec != std::errc()) return false;
    return WriteSz(key, std::wstring(buf, r.ptr).c_str());
}
bool CFileIni::WriteSz(const std::wstring& key, const wchar_t* value) {
    if (m_batch) return ApplyWrite(m_batch->ini, m_section, key, value ? value : L"");
    return ProfileWriteString(m_path, m_section, key, value ? value : L"");
}

bool CFileIni::WriteStrings(const std::wstring& key, const std::vector<std::wstring>& items,
                            const std::wstring& separator) {
    std::wstring text;
    for (const auto& item : items) text = text.empty() ? item : text + separator + item;
    return WriteSz(key, text.c_str());
}

std::wstring CFileIni::ReadString(const std::wstring& key, const std::wstring& def) {
    // The whole value: a fixed buffer would silently cut long paths.
    Location loc;
    if (m_batch) {
        loc = Find(m_batch->ini, m_section, key);
    } else {
        std::lock_guard<std::mutex> lock(g_iniMutex);
        loc = Find(Load(m_path), m_section, key);
    }
    return loc.keyLine >= 0 && !loc.value.empty() ? loc.value : def;
}

bool CFileIni::ReadBool(const std::wstring& key, bool def) {
    std::wstring t = ReadString(key);
    return t.empty() ? def : WToI(t) > 0;
}
int32_t CFileIni::ReadInt(const std::wstring& key, int32_t def) {
    std::wstring t = ReadString(key);
    return t.empty() ? def : WToI(t);
}
int64_t CFileIni::ReadInt64(const std::wstring& key, int64_t def) {
    std::wstring t = ReadString(key);
    return t.empty() ? def : WToI64(t);
}
float CFileIni::ReadFloat(const std::wstring& key, float def) {
    std::wstring t = ReadString(key);
    return t.empty() ? def : static_cast<float>(WToF(t));
}
double CFileIni::ReadDouble(const std::wstring& key, double def) {
    std::wstring t = ReadString(key);
    return t.empty() ? def : WToF(t);
}
uint32_t CFileIni::ReadDword(const std::wstring& key, uint32_t def) {
    std::wstring t = ReadString(key);
    // Signed text comes back as its 32-bit two's-complement pattern.
    return t.empty() ? def : static_cast<uint32_t>(WToI64(t));
}

std::vector<std::wstring> CFileIni::ReadStrings(const std::wstring& key, const std::wstring& separators) {
    std::vector<std::wstring> out;
    std::wstring text = ReadString(key);
    if (text.empty()) return out;
    if (separators.empty()) {
        out.push_back(TrimWhitespace(text));
        return out;
    }
    size_t start = 0;
    size_t pos;
    while ((pos = text.find_first_of(separators, start)) != std::wstring::npos) {
        out.push_back(TrimWhitespace(text.substr(start, pos - start)));
        start = pos + separators.size();
        if (start > text.size()) start = text.size();
    }
    out.push_back(TrimWhitespace(text.substr(start)));
    return out;
}
