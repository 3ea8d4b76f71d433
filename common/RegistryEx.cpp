#include "common/RegistryEx.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "common/DataFolder.h"
#include "common/FileIni.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "common/StrUtil.h"

namespace fs = std::filesystem;

struct RegKeyHandle {
    std::string root;    // root name, empty for an opened key
    std::string folder;  // folder of an opened key
    bool writable = false;
    bool predefined = false;
};

namespace {
RegKeyHandle g_hkcr{"HKEY_CLASSES_ROOT", "", true, true};
RegKeyHandle g_hkcu{"HKEY_CURRENT_USER", "", true, true};
RegKeyHandle g_hklm{"HKEY_LOCAL_MACHINE", "", true, true};
RegKeyHandle g_hku{"HKEY_USERS", "", true, true};
}  // namespace

const HKEY HKEY_CLASSES_ROOT = &g_hkcr;
const HKEY HKEY_CURRENT_USER = &g_hkcu;
const HKEY HKEY_LOCAL_MACHINE = &g_hklm;
const HKEY HKEY_USERS = &g_hku;

namespace {

std::string StoreFolder() { return StrW2U8(GetConfigFolder()) + "registry/"; }

// One key or value name as one safe file name: lower-cased, with '/', '%',
// and a leading '.' escaped so no name can leave its folder.
std::string EncodeName(const std::wstring& name) {
    std::wstring lower = name;
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    std::string u8 = StrW2U8(lower), out;
    for (size_t i = 0; i < u8.size(); ++i) {
        char c = u8[i];
        if (c == '/' || c == '%' || (i == 0 && c == '.')) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
            out += buf;
        } else {
            out += c;
        }
    }
    return out;
}

std::string BaseFolder(HKEY key) {
    if (!key) return {};
    return key->predefined ? StoreFolder() + key->root : key->folder;
}

bool SubFolder(HKEY key, const std::wstring& path, std::string& out) {
    std::string folder = BaseFolder(key);
    if (folder.empty()) return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t sep = path.find(L'\\', start);
        std::wstring part = path.substr(start, sep == std::wstring::npos ? std::wstring::npos : sep - start);
        if (!part.empty()) folder += "/k_" + EncodeName(part);
        if (sep == std::wstring::npos) break;
        start = sep + 1;
    }
    out = folder;
    return true;
}

std::string ValueFile(HKEY key, const std::wstring& name) { return BaseFolder(key) + "/v_" + EncodeName(name); }

bool OwnerWritable(const std::string& folder) {
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && (st.st_mode & S_IWUSR);
}

bool ReadValue(const std::string& file, uint32_t& type, std::string& data) {
    std::string all;
    ombrilo::StoredFileReason why = ombrilo::StoredFileReason::None;
    switch (ombrilo::ReadStoredFile(file, ombrilo::kMaxRegistryValueBytes, all, &why)) {
        case ombrilo::StoredRead::Missing: return false;
        case ombrilo::StoredRead::Unusable: ombrilo::SetStoredFileAside(file, why); return false;
        case ombrilo::StoredRead::Ok: break;
    }
    if (all.size() < 4) return false;
    type = static_cast<unsigned char>(all[0]) | static_cast<unsigned char>(all[1]) << 8 |
           static_cast<unsigned char>(all[2]) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(all[3])) << 24;
    data = all.substr(4);
    return true;
}

}  // namespace

std::string RegKeyFolder(HKEY root, const std::wstring& path) {
    std::string f;
    return SubFolder(root, path, f) ? f : std::string();
}

long RegOpenKeyEx(HKEY root, const std::wstring& path, uint32_t access, HKEY* out) {
    if (!out) return ERROR_INVALID_HANDLE;
    *out = nullptr;
    std::string folder;
    if (!SubFolder(root, path, folder)) return ERROR_INVALID_HANDLE;
    std::error_code ec;
    if (root->predefined && path.empty()) fs::create_directories(folder, ec);
    if (!fs::is_directory(folder, ec)) return ERROR_FILE_NOT_FOUND;
    bool wantWrite = (access & 0x6) != 0;  // KEY_SET_VALUE | KEY_CREATE_SUB_KEY
    if (wantWrite && !OwnerWritable(folder)) return ERROR_ACCESS_DENIED;
    *out = new RegKeyHandle{"", folder, wantWrite, false};
    return ERROR_SUCCESS;
}

long RegCreateKeyEx(HKEY root, const std::wstring& path, HKEY* out) {
    std::string folder;
    if (!SubFolder(root, path, folder)) return ERROR_INVALID_HANDLE;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return ERROR_ACCESS_DENIED;
    if (out) *out = new RegKeyHandle{"", folder, true, false};
    return ERROR_SUCCESS;
}

long RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!key->predefined) delete key;
    return ERROR_SUCCESS;
}

long RegSetValueEx(HKEY key, const std::wstring& name, uint32_t type, const void* data, uint32_t size) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!key->writable) return ERROR_ACCESS_DENIED;
    std::string file = ValueFile(key, name);
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(type >> (8 * i));
    if (data && size) bytes.append(static_cast<const char*>(data), size);
    if (!ombrilo::SaveStoredFile(file, bytes)) return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    return ERROR_SUCCESS;
}

long RegQueryValueEx(HKEY key, const std::wstring& name, uint32_t* type, void* data, uint32_t* size) {
    if (!key) return ERROR_INVALID_HANDLE;
    uint32_t t = 0;
    std::string bytes;
    if (!ReadValue(ValueFile(key, name), t, bytes)) return ERROR_FILE_NOT_FOUND;
    if (type) *type = t;
    if (!size) return data ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
    uint32_t room = *size;
    *size = static_cast<uint32_t>(bytes.size());
    if (!data) return ERROR_SUCCESS;
    if (room < bytes.size()) return ERROR_MORE_DATA;
    std::memcpy(data, bytes.data(), bytes.size());
    return ERROR_SUCCESS;
}

long RegDeleteValue(HKEY key, const std::wstring& name) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!key->writable) return ERROR_ACCESS_DENIED;
    std::string file = ValueFile(key, name);
    if (unlink(file.c_str()) == 0) return ERROR_SUCCESS;
    return errno == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
}

long SHDeleteKey(HKEY key, const std::wstring& path) {
    std::string folder;
    if (!key || !SubFolder(key, path, folder)) return ERROR_INVALID_HANDLE;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return ERROR_FILE_NOT_FOUND;
    fs::remove_all(folder, ec);
    return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

long SHDeleteEmptyKey(HKEY key, const std::wstring& path) {
    std::string folder;
    if (!key || !SubFolder(key, path, folder)) return ERROR_INVALID_HANDLE;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return ERROR_FILE_NOT_FOUND;
    if (!fs::is_empty(folder, ec)) return ERROR_KEY_HAS_CHILDREN;
    fs::remove(folder, ec);
    return ec ? ERROR_ACCESS_DENIED : ERROR_SUCCESS;
}

std::string FormatStringA(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    int n = std::vsnprintf(nullptr, 0, format, ap);
    va_end(ap);
    if (n < 0) return {};
    std::vector<char> buf(n + 1);
    va_start(ap, format);
    int m = std::vsnprintf(buf.data(), buf.size(), format, ap);
    va_end(ap);
    return m < 0 ? std::string() : std::string(buf.data(), m);
}

namespace {
[[noreturn]] void Throw(const std::string& text) { throw std::runtime_error(text); }
}  // namespace

CRegistryEx::CRegistryEx(HKEY root, const std::wstring& path, const std::wstring& valueName, bool wow64Aware)
    : m_root(root), m_valueName(valueName), m_wow64(wow64Aware) {
    if (!path.empty()) Key(path);
}

CRegistryEx::~CRegistryEx() {
    Close();
    FreeBinary();
}

uint32_t CRegistryEx::AdjustAccess(uint32_t access, const std::wstring& path) const {
    // Only a 32-bit process on a 64-bit system has two views; we never are one.
    if (!m_wow64 || !IsWow64()) return access;
    std::wstring lower = path;
    for (auto& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    return access | (lower.find(L"wow6432node") != std::wstring::npos ? KEY_WOW64_32KEY : KEY_WOW64_64KEY);
}

CRegistryEx& CRegistryEx::Key(const std::wstring& path) {
    Close();
    long r = RegOpenKeyEx(m_root, path, AdjustAccess(KEY_ALL_ACCESS_RW, path), &m_key);
    if (r != ERROR_SUCCESS) r = RegOpenKeyEx(m_root, path, AdjustAccess(KEY_READ, path), &m_key);
    if (r != ERROR_SUCCESS) Throw(FormatStringA("Err:%ld,%s,%s", r, StrW2A(path).c_str(), "CRegistryEx::Key"));
    return *this;
}

void CRegistryEx::Close() {
    if (m_key) {
        RegCloseKey(m_key);
        m_key = nullptr;
    }
}

void CRegistryEx::SetOpenKey(HKEY key) {
    Close();
    m_key = key;
}

void CRegistryEx::SetRootKey(HKEY key) {
    Close();
    m_root = key;
}

HKEY CRegistryEx::DetachKey() {
    HKEY k = m_key;
    m_key = nullptr;
    return k;
}

namespace {
// Both sub-key deletions: a missing sub-key counts as deleted.
long DeleteSubKey(HKEY key, const std::wstring& path, long (*del)(HKEY, const std::wstring&), const char* method) {
    if (!key) Throw(FormatStringA("Err:hKey ==NULL,%s", method));
    long r = del(key, path);
    if (r != ERROR_SUCCESS && r != ERROR_FILE_NOT_FOUND)
        Throw(FormatStringA("Err:%ld,%s,%s", r, StrW2A(path).c_str(), method));
    return r;
}
}  // namespace

long CRegistryEx::DelSubHKeyRecurse(const std::wstring& path) {
    return DeleteSubKey(m_key, path, &SHDeleteKey, "CRegistryEx::DelSubHKeyRecurse");
}

long CRegistryEx::DelSubHKey(const std::wstring& path) {
    return DeleteSubKey(m_key, path, &SHDeleteEmptyKey, "CRegistryEx::DelSubHKey");
}

bool CRegistryEx::DeleteValue() {
    if (!m_key || m_valueName.empty()) return false;
    long r = RegDeleteValue(m_key, m_valueName);
    return r == ERROR_SUCCESS || r == ERROR_FILE_NOT_FOUND;
}

long CRegistryEx::SetRegData(const void* data, uint32_t size, uint32_t type) {
    long r = RegSetValueEx(m_key, m_valueName, type, data, size);
    if (r != ERROR_SUCCESS)
        Throw(FormatStringA("Err:%ld,%s,%s", r, StrW2A(m_valueName).c_str(), "CRegistryEx::SetRegData"));
    return 0;
}

long CRegistryEx::SetSz(const wchar_t* text, uint32_t type) {
    // Stored as UTF-16LE with its terminating zero, as the value format has it.
    std::wstring t = text ? text : L"";
    std::string bytes = t.empty() ? std::string() : WideToUtf16Le(t) + std::string(2, '\0');
    return SetRegData(bytes.data(), static_cast<uint32_t>(bytes.size()), type);
}

long CRegistryEx::SetBinary(const void* data, uint32_t size) { return SetRegData(data, size, REG_BINARY); }

long CRegistryEx::SetDword(uint32_t value) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(value >> (8 * i));
    return SetRegData(b, 4, REG_DWORD);
}

std::wstring CRegistryEx::GetSz(const std::wstring& def) {
    const char* method = "CRegistryEx::GetSz";
    std::string name = StrW2A(m_valueName);
    if (!m_key) Throw(FormatStringA("Err:hKey is null,%s,%s", name.c_str(), method));
    uint32_t type = 0, size = 0;
    long r = RegQueryValueEx(m_key, m_valueName, &type, nullptr, &size);
    if (r == ERROR_FILE_NOT_FOUND) return def;
    if (r != ERROR_SUCCESS) Throw(FormatStringA("Err:%ld,%s,%s", r, name.c_str(), method));
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        Throw(FormatStringA("Err:type not match(%d),%s,%s", static_cast<int>(type), name.c_str(), method));
    std::vector<char> buf(size + 2, 0);
    r = RegQueryValueEx(m_key, m_valueName, &type, buf.data(), &size);
    if (r != ERROR_SUCCESS) Throw(FormatStringA("Err:%ld,%s,%s", r, name.c_str(), method));
    std::wstring text = Utf16LeToWide(buf.data(), size);
    return text.substr(0, text.find(L'\0'));
}

const unsigned char* CRegistryEx::GetBinary(uint32_t* outSize) {
    const char* method = "CRegistryEx::GetBinary";
    std::string name = StrW2A(m_valueName);
    FreeBinary();
    if (!m_key) Throw(FormatStringA("Err:hRegKey is null,%s,%s", name.c_str(), method));
    uint32_t type = 0, size = 0;
    long r = RegQueryValueEx(m_key, m_valueName, &type, nullptr, &size);
    if (r == ERROR_FILE_NOT_FOUND) return nullptr;
    if (r != ERROR_SUCCESS) Throw(FormatStringA("Err:%ld,%s,%s", r, name.c_str(), method));
    if (type != REG_BINARY)
        Throw(FormatStringA("Err:type not match(%d),%s,%s", static_cast<int>(type), name.c_str(), method));
    m_binary = static_cast<unsigned char*>(std::calloc(size ? size : 1, 1));
    r = RegQueryValueEx(m_key, m_valueName, &type, m_binary, &size);
    if (r != ERROR_SUCCESS) {
        FreeBinary();
        Throw(FormatStringA("Err:%ld,%s,%s", r, name.c_str(), method));
    }
    if (outSize) *outSize = size;
    return m_binary;
}

uint32_t CRegistryEx::GetDword(uint32_t def) {
    const char* method = "CRegistryEx::GetDword";
    std::string name = StrW2A(m_valueName);
    if (!m_key) Throw(FormatStringA("Err:hKey is null,%s,%s", name.c_str(), method));
    unsigned char b[4] = {};
    uint32_t size = 4, type = 0;
    long r = RegQueryValueEx(m_key, m_valueName, &type, b, &size);
    if (r == ERROR_FILE_NOT_FOUND) return def;
    if (r == ERROR_MORE_DATA) {
        std::wstring text;
        try {
            text = GetSz(L"");
        } catch (const std::exception& e) {
            Throw(e.what());
        }
        return text.empty() ? def : static_cast<uint32_t>(WToI(text));
    }
    if (r != ERROR_SUCCESS) Throw(FormatStringA("Err:%ld,%s,%s", r, name.c_str(), method));
    if (size != 4) Throw(FormatStringA("Err:%d != %d,%s,%s", static_cast<int>(size), 4, name.c_str(), method));
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<uint32_t>(b[3]) << 24;
}

void CRegistryEx::FreeBinary() {
    std::free(m_binary);
    m_binary = nullptr;
}
