#include "common/FileReadWriteBytes.h"

#include <algorithm>
#include <cstdio>

#include "common/StrConv.h"

const uint8_t* CFileReadWriteBytes::ReadAll(const std::wstring& path) {
    if (m_hasBuffer) return m_buffer.data();
    FILE* f = std::fopen(StrW2U8(path).c_str(), "rb");
    if (!f) return nullptr;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    if (size < 0 || size > 0x7fffffffL || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return nullptr;
    }
    std::vector<uint8_t> buf(static_cast<size_t>(size) + 1, 0);
    size_t got = 0;
    while (got < static_cast<size_t>(size)) {
        size_t n = std::fread(buf.data() + got, 1, static_cast<size_t>(size) - got, f);
        if (n == 0) break;
        got += n;
    }
    bool err = std::ferror(f);
    std::fclose(f);
    if (err || got != static_cast<size_t>(size)) return nullptr;
    m_buffer = std::move(buf);
    m_hasBuffer = true;
    m_readSize = static_cast<uint32_t>(size);
    return m_buffer.data();
}

bool CFileReadWriteBytes::WriteBytes(const std::wstring& path, const void* data, uint32_t length, bool append) {
    FILE* f = std::fopen(StrW2U8(path).c_str(), append ? "a+b" : "w+b");
    if (!f) return false;
    if (!data || length == 0) {
        std::fclose(f);
        return true;
    }
    m_lastPath = path;
    m_written += length;
    const auto* p = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < length;) {
        uint32_t block = std::min<uint32_t>(4096, length - done);
        if (std::fwrite(p + done, 1, block, f) != block) {
            std::fclose(f);
            return false;
        }
        done += block;
    }
    // A full disk may only show when the buffered tail is written out.
    return std::fclose(f) == 0;
}

bool CFileReadWriteBytes::WriteString(const std::wstring& path, const std::string& text, bool append) {
    return WriteBytes(path, text.data(), static_cast<uint32_t>(text.size()), append);
}
