#include "common/Base64Ex.h"

#include <QByteArray>
#include <fstream>
#include <iterator>

#include "common/PathUtil.h"
#include "common/StrConv.h"

namespace {

// Decoding keeps its own table: groups of four only, CR/LF skipped, and a
// character beyond the table is an error with its code in the text.
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kTableSize = 123;

struct DecodeTable {
    signed char v[kTableSize] = {};
    DecodeTable() {
        for (int i = 0; i < 64; ++i) v[static_cast<unsigned char>(kAlphabet[i])] = static_cast<signed char>(i);
    }
};
const DecodeTable kTable;

}  // namespace

std::string CBase64Ex::EncodeRaw(const void* bytes, size_t count) {
    if (!bytes) return {};
    return QByteArray::fromRawData(static_cast<const char*>(bytes), static_cast<qsizetype>(count))
        .toBase64()
        .toStdString();
}

std::wstring CBase64Ex::EncodeBytes(const void* bytes, size_t count) { return StrU82W(EncodeRaw(bytes, count)); }

std::wstring CBase64Ex::EncodeWide(const std::wstring& text) {
    std::string u8 = StrW2U8(text);
    return EncodeBytes(u8.data(), u8.size());
}

std::wstring CBase64Ex::EncodeFile(const std::wstring& path) {
    std::ifstream f(StrW2U8(path), std::ios::binary);
    if (!f) {
        m_err.Format(L"Err:FileRead,%ls", path);
        return {};
    }
    std::string data((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (f.bad()) {
        m_err.Format(L"Err:FileRead,%ls", path);
        return {};
    }
    if (data.empty()) {
        m_err.Format(L"Err:FileGetSize,%ls", path);
        return {};
    }
    return EncodeBytes(data.data(), data.size());
}

std::string CBase64Ex::DecodeRaw(const wchar_t* chars, size_t count) {
    std::string out;
    if (!chars) return out;
    size_t pos = 0;
    while (pos < count) {
        if (chars[pos] == L'\r' || chars[pos] == L'\n') {
            ++pos;
            continue;
        }
        // Stop at the last complete group instead of reading past the end.
        if (count - pos < 4) break;
        const wchar_t* g = chars + pos;
        for (int k = 0; k < 4; ++k) {
            if (static_cast<unsigned long>(g[k]) >= static_cast<unsigned long>(kTableSize)) {
                m_err.Format(L"Err:DecodeTable 索引越界,%d,%d", static_cast<int>(g[k]), kTableSize);
                return {};
            }
        }
        unsigned value = (unsigned(kTable.v[g[0]]) << 18) + (unsigned(kTable.v[g[1]]) << 12);
        out.push_back(static_cast<char>((value >> 16) & 255));
        if (g[2] != L'=') {
            value += unsigned(kTable.v[g[2]]) << 6;
            out.push_back(static_cast<char>((value >> 8) & 255));
            if (g[3] != L'=') {
                value += unsigned(kTable.v[g[3]]);
                out.push_back(static_cast<char>(value & 255));
            }
        }
        pos += 4;
    }
    return out;
}

std::wstring CBase64Ex::DecodeBytes(const wchar_t* chars, size_t count) { return StrU82W(DecodeRaw(chars, count)); }

std::wstring CBase64Ex::DecodeWide(const std::wstring& text) {
    // Base64 text is ASCII, so its UTF-8 form has the same characters.
    std::wstring ascii = StrU82W(StrW2U8(text));
    return DecodeBytes(ascii.c_str(), ascii.size());
}

bool CBase64Ex::DecodeToFile(const std::wstring& text, const std::wstring& path) {
    std::wstring ascii = StrU82W(StrW2U8(text));
    std::string bytes = DecodeRaw(ascii.c_str(), ascii.size());
    if (bytes.empty()) return false;
    if (!WriteBytesToFile(path, bytes.data(), bytes.size())) {
        m_err.Format(L"Err:FileUpdate,%ls", path);
        return false;
    }
    return true;
}
