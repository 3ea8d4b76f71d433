#pragma once
// Picks existing files or a folder through the desktop's file dialog, under
// the modal-window stack: 101 with a choice, 102 for an empty choice, 100 when
// cancelled or closed by the stack. Constructed for one use (a second run
// opens where the last choice was).
#include "platform/soui/SCommonDialogs.h"
#include "uikit/IDlgRecall.h"

#include <string>
#include <utility>
#include <vector>

class CDlgFileSel : public IDlgRecall {
public:
    enum : uint32_t {
        FOS_NOCHANGEDIR = 0x8,
        FOS_PICKFOLDERS = 0x20,
        FOS_FORCEFILESYSTEM = 0x40,
        FOS_ALLOWMULTISELECT = 0x200,
        FOS_FILEMUSTEXIST = 0x1000,
    };

    CDlgFileSel();
    void AddFilter(const std::wstring& name, const std::wstring& pattern);
    void SetFileMustExist(bool b);
    void SetMultiSelect(bool b);
    void SetPickFolders(bool b);
    void SetFolder(const std::wstring& folder) { m_folder = folder; }
    const std::wstring& GetFolder() const { return m_folder; }
    uint32_t GetOptions() const { return m_options; }
    int DoModal(SOUI::HWND owner);
    const std::vector<std::wstring>& GetResults() const { return m_results; }
    // The kit dialog while it is shown (tests drive it).
    SOUI::SFileOpenDialog* GetShownDialog() { return m_shown; }

    int CloseDialog() override;
    // None: the stack must not close the picker when a dialog below it ends.
    SOUI::HWND GetHwnd() override { return 0; }

    std::vector<std::wstring> m_results;

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_fileTypes;
    std::wstring m_folder;
    uint32_t m_options = FOS_NOCHANGEDIR | FOS_FORCEFILESYSTEM | FOS_ALLOWMULTISELECT | FOS_FILEMUSTEXIST;
    SOUI::SFileOpenDialog* m_shown = nullptr;
    bool m_cancelled = false;
};
