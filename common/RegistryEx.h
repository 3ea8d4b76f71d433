#pragma once
// A small registry of our own: keys are folders and values are files below
// $XDG_CONFIG_HOME/Ombrilo/registry/<root>/, so settings written the
// registry way survive like any other per-user configuration. Key paths use
// '\' between their parts, names compare case-insensitively, as the program
// expects of a registry.
#include <cstdint>
#include <string>

struct RegKeyHandle;
using HKEY = RegKeyHandle*;

extern const HKEY HKEY_CLASSES_ROOT;
extern const HKEY HKEY_CURRENT_USER;
extern const HKEY HKEY_LOCAL_MACHINE;
extern const HKEY HKEY_USERS;

constexpr uint32_t REG_NONE = 0;
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_EXPAND_SZ = 2;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;
constexpr uint32_t REG_MULTI_SZ = 7;

constexpr uint32_t KEY_READ = 0x20019;
constexpr uint32_t KEY_ALL_ACCESS_RW = 0x2001F;
constexpr uint32_t KEY_WOW64_64KEY = 0x0100;
constexpr uint32_t KEY_WOW64_32KEY = 0x0200;

constexpr long ERROR_SUCCESS = 0;
constexpr long ERROR_FILE_NOT_FOUND = 2;
constexpr long ERROR_ACCESS_DENIED = 5;
constexpr long ERROR_INVALID_HANDLE = 6;
constexpr long ERROR_MORE_DATA = 234;
constexpr long ERROR_KEY_HAS_CHILDREN = 1020;

// The store's calls, named after the system calls the program was written
// against. A key opened without write access refuses writes; a key whose
// folder lacks the owner's write bit opens read-only only.
long RegOpenKeyEx(HKEY root, const std::wstring& path, uint32_t access, HKEY* out);
long RegCreateKeyEx(HKEY root, const std::wstring& path, HKEY* out);
long RegCloseKey(HKEY key);
long RegSetValueEx(HKEY key, const std::wstring& name, uint32_t type, const void* data, uint32_t size);
// data null: only type and size. A buffer too small gives ERROR_MORE_DATA.
long RegQueryValueEx(HKEY key, const std::wstring& name, uint32_t* type, void* data, uint32_t* size);
long RegDeleteValue(HKEY key, const std::wstring& name);
long SHDeleteKey(HKEY key, const std::wstring& path);
long SHDeleteEmptyKey(HKEY key, const std::wstring& path);
// The folder of a key path (for tools and tests).
std::string RegKeyFolder(HKEY root, const std::wstring& path);

std::string FormatStringA(const char* format, ...);

class CRegistryEx {
public:
    // Throws std::runtime_error when path is given and can't be opened.
    CRegistryEx(HKEY root, const std::wstring& path, const std::wstring& valueName, bool wow64Aware);
    virtual ~CRegistryEx();
    CRegistryEx(const CRegistryEx&) = delete;
    CRegistryEx& operator=(const CRegistryEx&) = delete;

    CRegistryEx& Key(const std::wstring& path);
    void Close();
    void SetValueName(const std::wstring& name) { m_valueName = name; }
    void SetOpenKey(HKEY key);
    void SetRootKey(HKEY key);
    HKEY DetachKey();
    HKEY GetKey() const { return m_key; }
    void SetWow64Aware(bool aware) { m_wow64 = aware; }
    bool IsWow64Aware() const { return m_wow64; }

    long DelSubHKeyRecurse(const std::wstring& path);
    long DelSubHKey(const std::wstring& path);
    bool DeleteValue();
    long SetRegData(const void* data, uint32_t size, uint32_t type);
    long SetSz(const wchar_t* text, uint32_t type = REG_SZ);
    long SetBinary(const void* data, uint32_t size);
    long SetDword(uint32_t value);
    std::wstring GetSz(const std::wstring& def);
    const unsigned char* GetBinary(uint32_t* size = nullptr);
    uint32_t GetDword(uint32_t def);
    void FreeBinary();

    uint32_t AdjustAccess(uint32_t access, const std::wstring& path) const;

private:
    HKEY m_key = nullptr;
    HKEY m_root = nullptr;
    std::wstring m_valueName;
    unsigned char* m_binary = nullptr;
    bool m_wow64 = false;
};
