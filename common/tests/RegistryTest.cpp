#include <gtest/gtest.h>

#include <sys/stat.h>

#include "TestDir.h"
#include "common/RegistryEx.h"

// Each test gets its own config folder, so the store starts empty.
class Registry : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        saved = old ? old : "";
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    void TearDown() override {
        setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
        TempDirTest::TearDown();
    }
    std::string saved;
};

TEST_F(Registry, ValuesRoundTripAndMissingOnesGiveDefaults) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Software\\Ombrilo\\Test", nullptr), ERROR_SUCCESS);
    CRegistryEx reg(HKEY_CURRENT_USER, L"SOFTWARE\\ombrilo\\test", L"Name", false);
    reg.SetSz(L"中文 value");
    EXPECT_EQ(reg.GetSz(L"def"), L"中文 value");
    reg.SetValueName(L"NAME");  // names compare case-insensitively
    EXPECT_EQ(reg.GetSz(L"def"), L"中文 value");
    reg.SetValueName(L"count");
    reg.SetDword(0xFF333333);
    EXPECT_EQ(reg.GetDword(1), 0xFF333333u);
    reg.SetValueName(L"bin");
    const unsigned char data[] = {1, 2, 3};
    reg.SetBinary(data, 3);
    uint32_t size = 0;
    const unsigned char* got = reg.GetBinary(&size);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(got[2], 3);
    reg.SetValueName(L"missing");
    EXPECT_EQ(reg.GetSz(L"def"), L"def");
    EXPECT_EQ(reg.GetDword(9), 9u);
    EXPECT_EQ(reg.GetBinary(), nullptr);
    EXPECT_TRUE(reg.DeleteValue());  // a missing value counts as deleted
    reg.SetValueName(L"count");
    EXPECT_TRUE(reg.DeleteValue());
    EXPECT_EQ(reg.GetDword(5), 5u);
    reg.SetValueName(L"");
    EXPECT_FALSE(reg.DeleteValue());
    // Names can't reach outside the store.
    reg.SetValueName(L"../../escape");
    reg.SetSz(L"x");
    EXPECT_EQ(reg.GetSz(L""), L"x");
    EXPECT_FALSE(std::filesystem::exists(dir / "escape"));
}

TEST_F(Registry, TypeAndSizeErrorsThrowNamedTexts) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, L"K", nullptr), ERROR_SUCCESS);
    CRegistryEx reg(HKEY_LOCAL_MACHINE, L"K", L"d", true);
    reg.SetDword(4);
    try {
        reg.GetSz(L"");
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Err:type not match(4),d,CRegistryEx::GetSz");
    }
    reg.SetValueName(L"longnum");
    reg.SetSz(L"123456789");
    EXPECT_EQ(reg.GetDword(0), 123456789u);
    reg.SetValueName(L"emptysz");
    reg.SetSz(L"", REG_SZ);
    uint32_t type = 0, size = 99;
    EXPECT_EQ(RegQueryValueEx(reg.GetKey(), L"emptysz", &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 0u);
    reg.SetValueName(L"two");
    const wchar_t* zero = L"";
    (void)zero;
    const char twoBytes[2] = {0, 0};
    reg.SetRegData(twoBytes, 2, REG_SZ);
    try {
        reg.GetDword(0);
        FAIL();
    } catch (const std::exception& e) {
        EXPECT_EQ(std::string(e.what()), "Err:2 != 4,two,CRegistryEx::GetDword");
    }
    EXPECT_THROW(CRegistryEx(HKEY_LOCAL_MACHINE, L"No\\Such", L"", false), std::runtime_error);
    CRegistryEx closed(HKEY_LOCAL_MACHINE, L"", L"v", false);
    EXPECT_THROW(closed.GetSz(L""), std::runtime_error);
    EXPECT_EQ(closed.AdjustAccess(KEY_READ, L"Software\\Wow6432Node"), KEY_READ);
}

TEST_F(Registry, ReadOnlyKeyOpensThroughRetryAndRefusesWrites) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"Ro", nullptr), ERROR_SUCCESS);
    {
        CRegistryEx w(HKEY_CURRENT_USER, L"Ro", L"v", false);
        w.SetSz(L"kept");
    }
    std::string folder = RegKeyFolder(HKEY_CURRENT_USER, L"Ro");
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    CRegistryEx reg(HKEY_CURRENT_USER, L"Ro", L"v", false);
    EXPECT_EQ(reg.GetSz(L""), L"kept");
    EXPECT_THROW(reg.SetSz(L"new"), std::runtime_error);
    chmod(folder.c_str(), 0755);
}

TEST_F(Registry, DeletingSubKeys) {
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"P\\A\\B", nullptr), ERROR_SUCCESS);
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, L"P\\E", nullptr), ERROR_SUCCESS);
    CRegistryEx reg(HKEY_CURRENT_USER, L"P", L"", false);
    EXPECT_THROW(reg.DelSubHKey(L"A"), std::runtime_error);  // has a sub-key
    EXPECT_EQ(reg.DelSubHKey(L"E"), ERROR_SUCCESS);
    EXPECT_EQ(reg.DelSubHKeyRecurse(L"A"), ERROR_SUCCESS);
    EXPECT_EQ(reg.DelSubHKeyRecurse(L"A"), ERROR_FILE_NOT_FOUND);
    HKEY k = nullptr;
    EXPECT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, L"P\\A", KEY_READ, &k), ERROR_FILE_NOT_FOUND);
    CRegistryEx none(HKEY_CURRENT_USER, L"", L"", false);
    EXPECT_THROW(none.DelSubHKey(L"x"), std::runtime_error);
}
