#pragma once
// The recorded-file list: every finished recording, oldest first, kept in
// "data-info-files.xml"; play, show in folder, rename and delete.
#include <functional>
#include <string>
#include <vector>

#include "core/RecFileItem.h"

namespace SOUI {
class SWindow;
}

class CAdapterListFile {
public:
    // Loads the list from the data folder's file.
    CAdapterListFile();
    // Loads the list from `path` (the program uses the data folder's file).
    explicit CAdapterListFile(const std::wstring& path);
    // Saves the list.
    ~CAdapterListFile();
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
    // The user's last choice to delete the file on disk too.
    static bool& DeleteLocalChoice();

private:
    void Load();
    void Tip(const std::wstring& line1, const std::wstring& line2, bool translate);

    SOUI::SWindow* m_view = nullptr;
    std::vector<CRecFileItem> m_items;
    std::wstring m_path;
    std::wstring m_lastError;
    std::wstring m_loadNotice;
};
