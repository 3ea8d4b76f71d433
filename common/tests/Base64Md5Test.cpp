#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "common/Base64Ex.h"
#include "common/Md5.h"
#include "common/StrConv.h"
#include "common/StrUtil.h"

TEST(Base64, EncodesRfc4648Vectors) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"abc", "YWJj"},
        {"ab", "YWI="},
        {"a", "YQ=="},
    };
    CBase64Ex b;
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(b.EncodeRaw(in, std::strlen(in)), out);
        std::wstring w = StrU82W(out);
        EXPECT_EQ(b.DecodeRaw(w.c_str(), w.size()), in);
    }
    const unsigned char bin[] = {0x00, 0xFF, 0xFE, 0x80};
    EXPECT_EQ(b.EncodeRaw(bin, 4), "AP/+gA==");
    EXPECT_EQ(b.EncodeWide(L"中"), L"5Lit");
    EXPECT_EQ(b.DecodeWide(L"5Lit"), L"中");
}

TEST(Base64, DecodeEdgeCases) {
    CBase64Ex b;
    auto dec = [&b](const std::wstring& s) { return b.DecodeRaw(s.c_str(), s.size()); };
    EXPECT_EQ(dec(L"YWJj\r\nYWI="), "abcab");
    EXPECT_EQ(dec(L"YW\nj"), std::string("a`\x23", 3));  // a break inside a group counts as 0
    // A short final group is dropped, never read past.
    EXPECT_EQ(dec(L"YWJjYW"), "abc");
    EXPECT_EQ(dec(L"Y"), "");
    EXPECT_EQ(dec(L"YWJj{WJj"), "");
    EXPECT_STREQ(b.GetErrText(), L"Err:DecodeTable 索引越界,123,123");
    EXPECT_EQ(dec(L"中文中文"), "");
}

TEST(Base64, FilesRoundTripAndReportErrors) {
    auto dir = std::filesystem::temp_directory_path() / ("ombrilo-b64-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::wstring src = StrU82W((dir / "in.bin").string()), dst = StrU82W((dir / "out.bin").string());
    std::string data("\x00\x01\xFF\xFEtext", 8);
    { std::ofstream(dir / "in.bin", std::ios::binary) << data; }
    CBase64Ex b;
    std::wstring enc = b.EncodeFile(src);
    EXPECT_EQ(enc, L"AAH//nRleHQ=");
    ASSERT_TRUE(b.DecodeToFile(enc, dst));
    std::ifstream f(dir / "out.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), data);

    EXPECT_EQ(b.EncodeFile(StrU82W((dir / "missing").string())), L"");
    EXPECT_EQ(std::wstring(b.GetErrText()).rfind(L"Err:FileRead,", 0), 0u);
    { std::ofstream(dir / "empty.bin"); }
    EXPECT_EQ(b.EncodeFile(StrU82W((dir / "empty.bin").string())), L"");
    EXPECT_EQ(std::wstring(b.GetErrText()).rfind(L"Err:FileGetSize,", 0), 0u);
    EXPECT_FALSE(b.DecodeToFile(L"YQ==", StrU82W((dir / "no" / "such" / "x").string())));
    EXPECT_EQ(std::wstring(b.GetErrText()).rfind(L"Err:FileUpdate,", 0), 0u);
    EXPECT_FALSE(b.DecodeToFile(L"", dst));
    std::filesystem::remove_all(dir);
}

TEST(Md5, Rfc1321Suite) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& [in, hex] : cases) {
        unsigned char d[16];
        MD5String(in, d);
        wchar_t text[33];
        MD5DigestToHex(d, text, sizeof text, true);
        EXPECT_EQ(StrW2U8(text), hex) << in;
        EXPECT_EQ(Md5HexOfString(in, true), hex);
    }
    EXPECT_EQ(Md5HexOfBytes("", 0, false), "D41D8CD98F00B204E9800998ECF8427E");
    // Fed in odd pieces, the context must give the same digest.
    std::string million(1000000, 'a');
    MD5Context ctx;
    MD5Init(&ctx);
    for (size_t off = 0; off < million.size(); off += 997)
        MD5Update(&ctx, million.data() + off, std::min<size_t>(997, million.size() - off));
    unsigned char d[16];
    MD5Final(d, &ctx);
    wchar_t text[33];
    MD5DigestToHex(d, text, sizeof text, true);
    EXPECT_STREQ(text, L"7707d6ae4e027c70eea2a935c2296f21");
}

TEST(Md5, FilesAgreeWithMd5sum) {
    auto dir = std::filesystem::temp_directory_path() / ("ombrilo-md5-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string data(3000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
    { std::ofstream(dir / "a.bin", std::ios::binary) << data; }
    { std::ofstream(dir / "b.bin", std::ios::binary) << data; }
    { std::ofstream(dir / "c.bin", std::ios::binary) << data << 'x'; }
    std::string cmd = "md5sum " + (dir / "a.bin").string();
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[64] = {};
    ASSERT_EQ(fread(buf, 1, 32, p), 32u);
    pclose(p);
    std::wstring a = StrU82W((dir / "a.bin").string());
    EXPECT_EQ(StrW2U8(FileMd5Hex(a)), std::string(buf, 32));
    EXPECT_TRUE(SameFileContent(a, StrU82W((dir / "b.bin").string())));
    EXPECT_FALSE(SameFileContent(a, StrU82W((dir / "c.bin").string())));
    EXPECT_FALSE(SameFileContent(a, StrU82W((dir / "missing").string())));
    unsigned char d[16] = {1, 2, 3};
    MD5File(StrU82W((dir / "missing").string()), d);
    EXPECT_EQ(d[0], 1);  // untouched
    std::filesystem::remove_all(dir);
}
