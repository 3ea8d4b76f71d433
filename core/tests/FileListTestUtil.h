#pragma once
// Helpers of the recorded-file list tests: a folder per test, small files,
// items, and the dialogs the list shows recorded instead of shown.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/StrConv.h"
#include "core/AdapterListFile.h"
#include "platform/desktop/FileManager.h"

namespace filelisttest {

namespace fs = std::filesystem;

inline fs::path Folder() {
    fs::path dir = fs::path(std::getenv("HOME")) / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(dir);
    return dir;
}

inline std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

inline fs::path Touch(const fs::path& p) {
    WriteAll(p, "data");
    return p;
}

inline CRecFileItem Item(const fs::path& p, uint64_t seconds) {
    CRecFileItem item;
    item.path = SStrFromUtf8(p.string());
    item.time = L"00:00:03";
    item.date = L"2025/02/24/ 15:30:48";
    item.size = L"1.25MB";
    item.duration = seconds;
    return item;
}

// Records what the list shows the user.
struct Dialogs {
    Dialogs() {
        CAdapterListFile::SetTipHandler([this](const std::wstring&, const std::wstring& line1, const std::wstring&,
                                               const std::wstring&) { tips.push_back(line1); });
        CAdapterListFile::SetConfirmDeleteHandler([this](const std::wstring& name, bool& deleteLocal) {
            confirmed.push_back(name);
            shownChecked = deleteLocal;
            deleteLocal = checkBox;
            return answer;
        });
        ombrilo::desktop::SetDesktopOpener([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
    }
    ~Dialogs() {
        CAdapterListFile::SetTipHandler(nullptr);
        CAdapterListFile::SetConfirmDeleteHandler(nullptr);
        ombrilo::desktop::SetDesktopOpener(nullptr);
    }
    std::vector<std::wstring> tips, confirmed;
    std::vector<std::string> opened;
    bool checkBox = false, shownChecked = false;
    int answer = 2;
};

}  // namespace filelisttest
