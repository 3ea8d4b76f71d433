#pragma once
// MD5 digests (RFC 1321) of byte strings and files, computed by Qt.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class QCryptographicHash;

struct MD5Context {
    MD5Context();
    ~MD5Context();
    std::unique_ptr<QCryptographicHash> hash;
};

void MD5Init(MD5Context* ctx);
void MD5Update(MD5Context* ctx, const void* data, size_t len);
void MD5Final(unsigned char digest[16], MD5Context* ctx);

void MD5Buffer(const void* data, size_t len, unsigned char digest[16]);
// Leaves digest untouched when the file does not open.
void MD5File(const std::wstring& path, unsigned char digest[16]);
void MD5String(const char* text, unsigned char digest[16]);
// Writes 32 hexadecimal digits and a zero; bufSize is in bytes (wide chars x4 here).
void MD5DigestToHex(const unsigned char digest[16], wchar_t* text, size_t bufSize, bool lowerCase);
