#pragma once
// Base64 (RFC 4648 alphabet, no line breaks) of bytes, wide texts and files.
#include <string>

#include "common/WStrBuffer.h"

class CBase64Ex {
public:
    CBase64Ex() = default;
    virtual ~CBase64Ex() = default;

    std::string EncodeRaw(const void* bytes, size_t count);
    std::wstring EncodeBytes(const void* bytes, size_t count);
    std::wstring EncodeWide(const std::wstring& text);
    std::wstring EncodeFile(const std::wstring& path);

    // Decodes complete groups of four only; a short final group is dropped.
    std::string DecodeRaw(const wchar_t* chars, size_t count);
    std::wstring DecodeBytes(const wchar_t* chars, size_t count);
    std::wstring DecodeWide(const std::wstring& text);
    // Writes the decoded bytes themselves, so binary content survives.
    bool DecodeToFile(const std::wstring& text, const std::wstring& path);

    const wchar_t* GetErrText() const { return m_err.GetBuffer(); }

private:
    CWStrBuffer m_err{260};
};
