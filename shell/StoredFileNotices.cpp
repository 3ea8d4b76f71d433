#include "shell/StoredFileNotices.h"

#include <cerrno>
#include <cwctype>
#include <mutex>

#include "common/StrConv.h"
#include "platform/mainthread/MainThread.h"
#include "platform/soui/SApp.h"
#include "uikit/SDlgToast.h"

namespace ombrilo::shell {

namespace {

// Long enough to read a path.
constexpr float kNoticeDuration = 8000.0f;
// Notices in one toast; the rest are in the log.
constexpr size_t kMostNoticesShown = 2;

std::mutex g_lock;
bool g_live = false;
std::vector<StoredFileNotice> g_held;

std::wstring Tr(const wchar_t* text) {
    auto* app = SOUI::SApplication::getSingletonPtr();
    return app ? std::wstring(app->tr(text, L"text")) : std::wstring(text);
}

std::string FileName(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// What the file holds, for a sentence.
std::wstring WhatItHolds(const std::string& path) {
    const std::string name = FileName(path);
    if (name == "setting.ini") return Tr(L"the settings");
    if (name == "data-info-files.xml") return Tr(L"the list of recordings");
    if (name == "data-info-modes.xml") return Tr(L"the recording modes");
    if (name == "data-wtmrks.xml") return Tr(L"the watermarks");
    if (name == "config-font.ini") return Tr(L"the watermark font");
    if (name == "config-keyboard.ini") return Tr(L"the keystroke display settings");
    if (name == "timer-queue-job.xml") return Tr(L"the scheduled recordings");
    if (name == "config.ini") return Tr(L"the account settings");
    if (name.rfind("crash-", 0) == 0) return Tr(L"a crash report");
    return Tr(L"a program setting");
}

std::wstring SaveErrorText(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT: return Tr(L"The disk is full.");
        case EROFS: return Tr(L"The disk is read-only.");
        case EACCES:
        case EPERM: return Tr(L"The file or its folder is write-protected.");
        case ENOENT:
        case ENOTDIR: return Tr(L"Its folder does not exist.");
        default: return Tr(L"The system refused to write it.");
    }
}

std::wstring ReasonText(StoredFileReason why) {
    switch (why) {
        case StoredFileReason::TooLarge: return Tr(L"The file is far larger than it can be.");
        case StoredFileReason::NotAFile: return Tr(L"A link or folder was found where the file belongs.");
        case StoredFileReason::ValueTooLong: return Tr(L"The file holds a value far longer than it can be.");
        case StoredFileReason::BadRecords: return Tr(L"Some entries could not be read and were removed.");
        case StoredFileReason::Unreadable:
        case StoredFileReason::None: break;
    }
    return Tr(L"The file is damaged.");
}

// "The list of recordings ..." with its first letter in capitals.
std::wstring Sentence(std::wstring text) {
    if (!text.empty()) text[0] = static_cast<wchar_t>(std::towupper(text[0]));
    return text;
}

void ShowNotices(const std::vector<StoredFileNotice>& notices) {
    if (notices.empty()) return;
    std::vector<SOUI::SStringW> lines;
    for (size_t i = 0; i < notices.size() && i < kMostNoticesShown; ++i)
        for (const std::wstring& line : DescribeStoredFileNotice(notices[i])) lines.emplace_back(line);
    if (notices.size() > kMostNoticesShown)
        lines.emplace_back(
            FormatString(Tr(L"%d more in the log.").c_str(), static_cast<int>(notices.size() - kMostNoticesShown)));
    SDlgToast* toast = SDlgToast::Instance();
    toast->CreateHidden();
    toast->ShowLines(lines, kNoticeDuration);
}

void OnNotice(const StoredFileNotice& notice) {
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_live) {
            g_held.push_back(notice);
            return;
        }
    }
    mainthread::Post([notice] {
        std::lock_guard<std::mutex> lock(g_lock);
        if (g_live) ShowNotices({notice});
    });
}

}  // namespace

std::vector<std::wstring> DescribeStoredFileNotice(const StoredFileNotice& notice) {
    const std::wstring what = WhatItHolds(notice.path);
    const std::wstring path = StrU82W(notice.path);
    std::vector<std::wstring> lines;
    switch (notice.kind) {
        case StoredFileNotice::SaveFailed:
            lines.push_back(FormatString(Tr(L"Could not save %ls.").c_str(), what.c_str()) + L" " +
                            SaveErrorText(notice.error));
            lines.push_back(Tr(L"It is saved again at the next change. The file:"));
            lines.push_back(path);
            break;
        case StoredFileNotice::SetAside:
            lines.push_back(
                Sentence(FormatString(Tr(L"%ls: the file could not be used and was reset.").c_str(), what.c_str())) +
                L" " + ReasonText(notice.reason));
            if (notice.keptAs.empty()) {
                lines.push_back(Tr(L"The file could not be kept:"));
                lines.push_back(path);
            } else {
                lines.push_back(Tr(L"The old file was kept as:"));
                lines.push_back(StrU82W(notice.keptAs));
            }
            break;
        case StoredFileNotice::Dropped:
            lines.push_back(Sentence(
                FormatString(Tr(L"%ls: some entries could not be read and were removed.").c_str(), what.c_str())));
            lines.push_back(notice.keptAs.empty() ? Tr(L"No copy of the file could be kept:")
                                                  : Tr(L"The file as it was is kept as:"));
            lines.push_back(StrU82W(notice.keptAs.empty() ? notice.path : notice.keptAs));
            break;
    }
    return lines;
}

void InstallStoredFileNotices() { SetStoredFileHandler(OnNotice); }

void ShowStoredFileNoticesNow() {
    std::vector<StoredFileNotice> held;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_live = true;
        held.swap(g_held);
    }
    ShowNotices(held);
}

void RemoveStoredFileNotices() {
    SetStoredFileHandler(nullptr);
    std::lock_guard<std::mutex> lock(g_lock);
    g_live = false;
    g_held.clear();
}

}  // namespace ombrilo::shell
