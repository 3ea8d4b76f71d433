#include "common/Md5.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/StrConv.h"

MD5Context::MD5Context() : hash(std::make_unique<QCryptographicHash>(QCryptographicHash::Md5)) {}
MD5Context::~MD5Context() = default;

void MD5Init(MD5Context* ctx) { ctx->hash->reset(); }

void MD5Update(MD5Context* ctx, const void* data, size_t len) {
    ctx->hash->addData(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(len)));
}

void MD5Final(unsigned char digest[16], MD5Context* ctx) {
    QByteArray d = ctx->hash->result();
    std::memcpy(digest, d.constData(), 16);
}

void MD5Buffer(const void* data, size_t len, unsigned char digest[16]) {
    QByteArray d = QCryptographicHash::hash(QByteArrayView(static_cast<const char*>(data), static_cast<qsizetype>(len)),
                                            QCryptographicHash::Md5);
    std::memcpy(digest, d.constData(), 16);
}

void MD5File(const std::wstring& path, unsigned char digest[16]) {
    FILE* f = std::fopen(StrW2U8(path).c_str(), "rb");
    if (!f) return;
    QCryptographicHash hash(QCryptographicHash::Md5);
    char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) hash.addData(QByteArrayView(buf, static_cast<qsizetype>(n)));
    std::fclose(f);
    std::memcpy(digest, hash.result().constData(), 16);
}

void MD5String(const char* text, unsigned char digest[16]) { MD5Buffer(text, text ? std::strlen(text) : 0, digest); }

void MD5DigestToHex(const unsigned char digest[16], wchar_t* text, size_t bufSize, bool lowerCase) {
    size_t chars = bufSize / sizeof(wchar_t);
    if (!text || chars == 0) return;
    std::wmemset(text, L'\0', chars);
    static const wchar_t kLower[] = L"0123456789abcdef";
    static const wchar_t kUpper[] = L"0123456789ABCDEF";
    const wchar_t* hex = lowerCase ? kLower : kUpper;
    for (size_t i = 0; i < 16 && i * 2 + 2 < chars; ++i) {
        text[i * 2] = hex[digest[i] >> 4];
        text[i * 2 + 1] = hex[digest[i] & 15];
    }
}
