#pragma once
// Typed access to one INI file with the profile-file rules the stored files
// rely on: UTF-16LE with a byte-order mark (created empty when missing),
// case-insensitive sections and keys, CRLF lines. Each call reads the file;
// each write replaces it through a temporary file, so a crash never leaves
// half a file. The profile primitive cuts values to 259 characters as the
// stored files' readers did; CFileIni reads whole values.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The profile-file primitives (also used directly where a Part names them).
// Returns the number of characters copied (0 when missing or empty).
size_t ProfileReadString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                         std::wstring& out);
bool ProfileWriteString(const std::wstring& path, const std::wstring& section, const std::wstring& key,
                        const std::wstring& value);
// Creates an empty UTF-16LE file (just the byte-order mark) when none exists.
bool ProfileCreateFile(const std::wstring& path);

class CFileIni {
public:
    CFileIni() = default;
    virtual ~CFileIni() = default;

    void SetFilePath(const std::wstring& path);
    const std::wstring& GetFilePath() const { return m_path; }
    void SetSection(const std::wstring& section) { m_section = section; }
    const std::wstring& GetSection() const { return m_section; }
    void SetExtra(const std::wstring& text) { m_extra = text; }
    const std::wstring& GetExtra() const { return m_extra; }

    // Writes between BeginUpdate and CommitUpdate are collected in memory
    // (reads see them) and replace the file once, atomically. CommitUpdate
    // answers whether the file was written.
    void BeginUpdate();
    bool CommitUpdate();
    void AbandonUpdate() { m_batch.reset(); }

    bool WriteInt(const std::wstring& key, int32_t value);
    bool WriteDword(const std::wstring& key, uint32_t value);
    bool WriteByte(const std::wstring& key, uint8_t value);
    bool WriteBool(const std::wstring& key, bool value);
    bool WriteInt64(const std::wstring& key, int64_t value);
    bool WriteFloat(const std::wstring& key, float value);
    bool WriteDouble(const std::wstring& key, double value);
    bool WriteSz(const std::wstring& key, const wchar_t* value);
    bool WriteString(const std::wstring& key, const std::wstring& value) { return WriteSz(key, value.c_str()); }
    bool WriteStrings(const std::wstring& key, const std::vector<std::wstring>& items,
                      const std::wstring& separator = L",");

    std::wstring ReadString(const std::wstring& key, const std::wstring& def = L"");
    bool ReadBool(const std::wstring& key, bool def);
    int32_t ReadInt(const std::wstring& key, int32_t def);
    int64_t ReadInt64(const std::wstring& key, int64_t def);
    float ReadFloat(const std::wstring& key, float def);
    double ReadDouble(const std::wstring& key, double def);
    uint32_t ReadDword(const std::wstring& key, uint32_t def);
    std::vector<std::wstring> ReadStrings(const std::wstring& key, const std::wstring& separators);

private:
    std::wstring m_path;
    std::wstring m_section;
    std::wstring m_extra;
    struct Batch;
    std::shared_ptr<Batch> m_batch;
};

// Lenient numeric readers of the C runtime (_wtoi, _wtoi64, _wtof): leading
// blanks and a sign, then as many digits as there are; no number gives 0.
int32_t WToI(const std::wstring& text);
int64_t WToI64(const std::wstring& text);
double WToF(const std::wstring& text);
