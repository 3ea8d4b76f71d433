#pragma once
// The recorded-file list: every finished recording, oldest first, kept in
// "data-info-files.xml"; play, show in folder, rename and delete.
#include <functional>
#include <string>
#include <vector>

#include "core/RecFileItem.h"
#include "uikit/SMcAdapterBaseEx.h"

namespace SOUI {
class SWindow;
class EventArgs;
}  // namespace SOUI

// Also the adapter of the main window's file page ("lv_file"): the newest
// recording is the first row. Reference counted like every adapter; the
// business object holds the first reference.
class CAdapterListFile : public SOUI::SMcAdapterBaseEx {
public:
    // Menu commands of a row.
    enum : int { kCmdRename = 301, kCmdDelete = 302, kCmdLocation = 304 };

    // Loads the list from the data folder's file.
    CAdapterListFile();
    // Loads the list from `path` (the program uses the data folder's file).
    explicit CAdapterListFile(const std::wstring& path);
    // Saves the list.
    ~CAdapterListFile() override;
    CAdapterListFile(const CAdapterListFile&) = delete;
    CAdapterListFile& operator=(const CAdapterListFile&) = delete;

    // Replaces the item with the same path (newest first) or appends it;
    // saves; refreshes.
    void AddOrUpdate(const CRecFileItem& item);
    void SetViewWindow(SOUI::SWindow* view) { m_view = view; }
    // The list view shows only while there are items.
    void Refresh();
    // Writes the file atomically; false (the reason in GetLastError) when
    // the write failed.
    bool Save();
    // False when there is no file at the path, or when its extension is not
    // one of the program's output formats; else opens it with the desktop.
    bool OpenFile(const std::wstring& path);
    void ShowInFolder(size_t index);
    // True when the item's file exists; else tells the user, drops the item
    // and answers false.
    bool CheckFileExists(size_t index);
    void RemoveItem(size_t index, bool confirm);
    bool Rename(const std::wstring& oldPath, const std::wstring& newName, CRecFileItem& item);
    // Play of a row: checks the file, then opens it.
    bool Play(size_t index);

    // The adapter.
    int getCount() override { return static_cast<int>(m_items.size()); }
    void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;
    SOUI::SStringW GetColumnName(int iCol) const override;
    // The file list keeps its order: a drag of rows moves nothing.
    bool MoveSelection(int iTarget, const std::vector<int>& sel) override { return true; }

    // What the row menu's commands do (301 rename, 302 delete, 304 location)
    // for the item and the row that shows it.
    void RunRowCommand(size_t index, SOUI::SWindow* row, int cmd);

    std::vector<CRecFileItem>& GetItems() { return m_items; }
    size_t GetCount() const { return m_items.size(); }
    const std::wstring& GetPath() const { return m_path; }
    const std::wstring& GetLastError() const { return m_lastError; }
    // Set when the file could not be read and was kept aside at load.
    const std::wstring& GetLoadNotice() const { return m_loadNotice; }

    // The dialogs this list shows, installed by the shell: a tip (title,
    // lines, OK text) and the delete confirmation (file name, in/out: delete
    // the file too; answers 1 for OK).
    using TipFn = std::function<void(const std::wstring& title, const std::wstring& line1, const std::wstring& line2,
                                     const std::wstring& ok)>;
    using ConfirmDeleteFn = std::function<int(const std::wstring& name, bool& deleteLocal)>;
    static void SetTipHandler(TipFn tip);
    static void SetConfirmDeleteHandler(ConfirmDeleteFn confirm);
    // The recommendation dialog of a row's edit button (the web layer's).
    using RecommendFn = std::function<void(size_t index)>;
    static void SetRecommendHandler(RecommendFn recommend);
    // The user's last choice to delete the file on disk too.
    static bool& DeleteLocalChoice();

private:
    void Load();
    bool OnPlayClick(SOUI::EventArgs* e);
    bool OnEditClick(SOUI::EventArgs* e);
    bool OnOperateClick(SOUI::EventArgs* e);
    bool OnNameEditState(SOUI::EventArgs* e);
    void Tip(const std::wstring& line1, const std::wstring& line2, bool translate);

    SOUI::SWindow* m_view = nullptr;
    std::vector<CRecFileItem> m_items;
    std::wstring m_path;
    std::wstring m_lastError;
    std::wstring m_loadNotice;
};
