#include "common/Md5.h"

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "common/StrConv.h"

namespace {

constexpr uint32_t kT[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
constexpr int kS[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                        14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                        4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

inline uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

void Transform(uint32_t state[4], const unsigned char block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = uint32_t(block[i * 4]) | uint32_t(block[i * 4 + 1]) << 8 | uint32_t(block[i * 4 + 2]) << 16 |
               uint32_t(block[i * 4 + 3]) << 24;
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        uint32_t tmp = d;
        d = c;
        c = b;
        b = b + Rotl(a + f + kT[i] + m[g], kS[i]);
        a = tmp;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

void MD5Init(MD5Context* ctx) {
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xefcdab89;
    ctx->state[2] = 0x98badcfe;
    ctx->state[3] = 0x10325476;
    ctx->count = 0;
}

void MD5Update(MD5Context* ctx, const void* data, size_t len) {
    auto p = static_cast<const unsigned char*>(data);
    size_t have = ctx->count % 64;
    ctx->count += len;
    if (have) {
        size_t take = 64 - have < len ? 64 - have : len;
        std::memcpy(ctx->buffer + have, p, take);
        p += take;
        len -= take;
        if (have + take < 64) return;
        Transform(ctx->state, ctx->buffer);
    }
    for (; len >= 64; p += 64, len -= 64) Transform(ctx->state, p);
    std::memcpy(ctx->buffer, p, len);
}

void MD5Final(unsigned char digest[16], MD5Context* ctx) {
    uint64_t bits = ctx->count * 8;
    static const unsigned char kPad[64] = {0x80};
    size_t have = ctx->count % 64;
    MD5Update(ctx, kPad, have < 56 ? 56 - have : 120 - have);
    unsigned char len[8];
    for (int i = 0; i < 8; ++i) len[i] = static_cast<unsigned char>(bits >> (8 * i));
    MD5Update(ctx, len, 8);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<unsigned char>(ctx->state[i] >> (8 * j));
}

void MD5Buffer(const void* data, size_t len, unsigned char digest[16]) {
    MD5Context ctx;
    MD5Init(&ctx);
    MD5Update(&ctx, data, len);
    MD5Final(digest, &ctx);
}

void MD5File(const std::wstring& path, unsigned char digest[16]) {
    FILE* f = std::fopen(StrW2U8(path).c_str(), "rb");
    if (!f) return;
    MD5Context ctx;
    MD5Init(&ctx);
    unsigned char buf[1024];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) MD5Update(&ctx, buf, n);
    std::fclose(f);
    MD5Final(digest, &ctx);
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
