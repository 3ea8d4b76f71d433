#pragma once
// A fresh temporary folder per test, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/StrConv.h"

class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "ombrilo-test.XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        wdir = StrU82W(dir.string()) + L"/";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::wstring W(const std::string& rel) const { return wdir + StrU82W(rel); }
    std::filesystem::path P(const std::string& rel) const { return dir / rel; }
    void WriteFile(const std::string& rel, const std::string& bytes) const {
        std::filesystem::create_directories(P(rel).parent_path());
        std::ofstream(P(rel), std::ios::binary) << bytes;
    }

public:
    static std::string ReadFile(const std::filesystem::path& p) {
        std::ifstream f(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }

protected:
    std::filesystem::path dir;
    std::wstring wdir;
};
