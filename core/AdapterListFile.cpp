#include "core/AdapterListFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <pugixml.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <system_error>

#include "common/AppParams.h"
#include "common/PathUtil.h"
#include "common/StoredFile.h"
#include "common/StrConv.h"
#include "core/FormatInfo.h"
#include "core/TextTr.h"
#include "modes/XmlValue.h"
#include "platform/desktop/FileManager.h"
#include "platform/soui/SApp.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMenu.h"
#include "platform/soui/SWindow.h"
#include "uikit/SCtrlEditEx.h"

#include <QCursor>

using namespace ombrilo::modes;
namespace fs = std::filesystem;
using ombrilo::FsPath;

namespace {

CAdapterListFile::TipFn& TipHandler() {
    static CAdapterListFile::TipFn tip;
    return tip;
}

CAdapterListFile::ConfirmDeleteFn& ConfirmHandler() {
    static CAdapterListFile::ConfirmDeleteFn confirm;
    return confirm;
}

std::wstring Tr(const wchar_t* text) { return ombrilo::core::TrText(text).c_str(); }

bool RegularFileExists(const std::wstring& path) {
    std::error_code ec;
    return !path.empty() && fs::is_regular_file(FsPath(path), ec);
}

// The folder itself cannot be reached: an unmounted drive or network folder.
bool FolderUnreachable(const std::wstring& path) {
    std::error_code ec;
    fs::path folder = FsPath(path).parent_path();
    return !folder.empty() && !fs::is_directory(folder, ec);
}

// Only files of the program's own output formats go to the desktop, so a
// planted entry can never run a program.
bool IsRecordingFile(const std::wstring& path) { return IsCatalogueFileExt(path); }

bool IsInvalidName(const std::wstring& name) {
    if (name.find_first_of(L"\\/:*?\"<>|") != std::wstring::npos) return true;
    // Empty, blank, "." and ".." would hide the file or leave its folder.
    bool blank = std::all_of(name.begin(), name.end(), [](wchar_t c) { return std::iswspace(c); });
    return blank || name == L"." || name == L"..";
}

CAdapterListFile::RecommendFn& RecommendHandler() {
    static CAdapterListFile::RecommendFn recommend;
    return recommend;
}

void SetChildText(SOUI::SWindow* row, const wchar_t* name, const std::wstring& text) {
    if (SOUI::SWindow* w = row->FindChildByName(name)) w->SetWindowText(text);
}

}  // namespace

void CAdapterListFile::SetRecommendHandler(RecommendFn recommend) { RecommendHandler() = std::move(recommend); }
void CAdapterListFile::SetTipHandler(TipFn tip) { TipHandler() = std::move(tip); }
void CAdapterListFile::SetConfirmDeleteHandler(ConfirmDeleteFn confirm) { ConfirmHandler() = std::move(confirm); }

bool& CAdapterListFile::DeleteLocalChoice() {
    static bool choice = false;
    return choice;
}

CAdapterListFile::CAdapterListFile() : CAdapterListFile(CAppParams::Instance()->GetFileListPath()) {}

CAdapterListFile::CAdapterListFile(const std::wstring& path) : m_path(path) { Load(); }

CAdapterListFile::~CAdapterListFile() { Save(); }

void CAdapterListFile::Tip(const std::wstring& line1, const std::wstring& line2, bool translate) {
    std::wstring title = translate ? Tr(L"提示") : L"提示";
    std::wstring text = translate ? Tr(line1.c_str()) : line1;
    std::wstring ok = translate ? L"確定" : L"确定";
    if (TipHandler())
        TipHandler()(title, text, line2, ok);
    else
        ShowMessageBoxText(nullptr, line2.empty() ? text : text + L"\n" + line2, title, 0);
}

void CAdapterListFile::Load() {
    std::string utf8 = SStrToUtf8(m_path);
    pugi::xml_document doc;
    bool missing = false;
    if (!LoadStoredXml(utf8, ombrilo::kMaxListFileBytes, "content", doc, &missing)) {
        // Set aside and reported by the loader; the list starts empty.
        if (!missing) m_loadNotice = L"The list of recordings " + m_path + L" could not be read";
        return;
    }
    pugi::xml_node root = doc.child("content");
    for (pugi::xml_node node = root.child("item"); node; node = node.next_sibling("item")) {
        CRecFileItem item;
        item.path = SStrFromUtf8(node.attribute("path").value());
        item.time = SStrFromUtf8(node.attribute("time").value());
        item.date = SStrFromUtf8(node.attribute("date").value());
        item.size = SStrFromUtf8(node.attribute("size").value());
        item.duration = AttrUint(node, "duration", 0);
        if (!RegularFileExists(item.path)) {
            if (!FolderUnreachable(item.path)) continue;
            item.missing = true;
        }
        m_items.push_back(item);
    }
}

bool CAdapterListFile::Save() {
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("content");
    for (const auto& item : m_items) {
        pugi::xml_node node = root.append_child("item");
        SetAttrText(node, "path", SStrToUtf8(item.path));
        SetAttrText(node, "time", SStrToUtf8(item.time));
        SetAttrText(node, "date", SStrToUtf8(item.date));
        SetAttrText(node, "size", SStrToUtf8(item.size));
        SetAttrInt(node, "duration", static_cast<uint32_t>(item.duration));
    }
    std::string utf8 = SStrToUtf8(m_path);
    std::error_code ec;
    fs::create_directories(fs::u8path(utf8).parent_path(), ec);
    // A failure is told to the user once; the next change saves again.
    if (!ombrilo::SaveStoredFile(utf8, DocumentText(doc))) {
        m_lastError = L"Could not save " + m_path + L": " + SStrFromUtf8(std::strerror(errno));
        return false;
    }
    return true;
}

void CAdapterListFile::AddOrUpdate(const CRecFileItem& item) {
    auto it =
        std::find_if(m_items.rbegin(), m_items.rend(), [&](const CRecFileItem& x) { return x.path == item.path; });
    if (it != m_items.rend())
        *it = item;
    else
        m_items.push_back(item);
    Save();
    Refresh();
}

void CAdapterListFile::Refresh() {
    notifyDataSetChanged();
    if (m_view) m_view->SetVisible(!m_items.empty());
}

bool CAdapterListFile::OpenFile(const std::wstring& path) {
    if (!RegularFileExists(path) || !IsRecordingFile(path)) return false;
    return ombrilo::desktop::OpenLocalFile(SStrToUtf8(path));
}

void CAdapterListFile::ShowInFolder(size_t index) {
    if (index >= m_items.size()) return;
    ombrilo::desktop::ShowFileInFolder(SStrToUtf8(m_items[index].path));
}

bool CAdapterListFile::CheckFileExists(size_t index) {
    if (index >= m_items.size()) return false;
    if (RegularFileExists(m_items[index].path)) return true;
    Tip(L"文件不存在!", m_items[index].path, true);
    RemoveItem(index, false);
    return false;
}

bool CAdapterListFile::Play(size_t index) {
    if (index >= m_items.size() || !CheckFileExists(index)) return false;
    return OpenFile(m_items[index].path);
}

void CAdapterListFile::RemoveItem(size_t index, bool confirm) {
    if (index >= m_items.size()) return;
    const std::wstring path = m_items[index].path;
    std::error_code ec;
    if (confirm) {
        bool deleteLocal = DeleteLocalChoice();
        int answer = ConfirmHandler() ? ConfirmHandler()(GetPathFileName(path, false), deleteLocal) : 0;
        DeleteLocalChoice() = deleteLocal;
        if (answer != 1) return;
        if (deleteLocal && RegularFileExists(path)) fs::remove(FsPath(path), ec);
    } else if (RegularFileExists(path)) {
        // Only a file: the path may have become a folder meanwhile.
        fs::remove(FsPath(path), ec);
    }
    m_items.erase(m_items.begin() + static_cast<std::ptrdiff_t>(index));
    Save();
    Refresh();
}

bool CAdapterListFile::Rename(const std::wstring& oldPath, const std::wstring& newName, CRecFileItem& item) {
    std::wstring oldName = GetPathFileName(oldPath, false);
    std::wstring ext = GetPathExt(oldPath);
    std::wstring newPath = GetPathDir(oldPath) + newName + (ext.empty() ? L"" : L"." + ext);
    if (newName == oldName) return true;
    if (IsInvalidName(newName)) {
        Tip(L"重命名失败，文件名含有非法字符", L"", false);
        return false;
    }
    if (RegularFileExists(newPath) || fs::exists(FsPath(newPath))) {
        Tip(L"重命名失败，已存在该文件", L"", false);
        return false;
    }
    // Never replaces a file that appeared in the meantime.
    if (renameat2(AT_FDCWD, SStrToUtf8(oldPath).c_str(), AT_FDCWD, SStrToUtf8(newPath).c_str(), RENAME_NOREPLACE) !=
        0) {
        Tip(errno == EEXIST ? L"重命名失败，已存在该文件" : L"重命名失败", L"", false);
        return false;
    }
    item.path = newPath;
    return true;
}

SOUI::SStringW CAdapterListFile::GetColumnName(int iCol) const { return L"col" + std::to_wstring(iCol + 1); }

void CAdapterListFile::getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) {
    using namespace SOUI;
    if (pItem->GetChildren().empty()) pItem->InitFromXml(xmlTemplate);
    if (position < 0 || static_cast<size_t>(position) >= m_items.size()) return;
    const size_t index = m_items.size() - 1 - static_cast<size_t>(position);
    const CRecFileItem& item = m_items[index];
    pItem->SetAttribute(L"skin", (position + 1) % 2 ? L"md_bg_lsv_item2" : L"md_bg_lsv_item");
    pItem->SetUserData(index);
    SetChildText(pItem, L"txt_item_duration", item.time);
    SetChildText(pItem, L"txt_item_size", item.size);
    SetChildText(pItem, L"txt_item_date", item.date);

    if (SWindow* btn = pItem->FindChildByName(L"btn_file_operate")) {
        btn->GetEventSet()->subscribeEvent(EVT_CMD, Subscriber(&CAdapterListFile::OnOperateClick, this));
        btn->SetUserData(reinterpret_cast<uintptr_t>(pItem));
    }
    if (SWindow* btn = pItem->FindChildByName(L"btn_file_play")) {
        btn->GetEventSet()->subscribeEvent(EVT_CMD, Subscriber(&CAdapterListFile::OnPlayClick, this));
        btn->SetUserData(index);
    }
    if (SWindow* btn = pItem->FindChildByName(L"btn_file_edit")) {
        btn->GetEventSet()->subscribeEvent(EVT_CMD, Subscriber(&CAdapterListFile::OnEditClick, this));
        btn->SetUserData(index);
    }
    auto* editor = pItem->FindChildByName2<SCtrlEditEx>(L"txt_item_fileName");
    if (!editor) return;
    editor->GetEventSet()->subscribeEvent(EVT_EDIT_STATE_CHANGED, Subscriber(&CAdapterListFile::OnNameEditState, this));
    editor->SetUserData(index);
    editor->GetEventSet()->setMutedState(true);
    editor->SetEditState(item.editing);
    if (item.editing) {
        editor->EnableWindow(TRUE);
    } else {
        std::wstring name = GetPathFileName(item.path, false);
        editor->SetWindowText(name);
        // A name longer than its column shows from its start.
        editor->SetSel(0, 0);
        editor->SetToolTipText(name);
        editor->EnableWindow(FALSE);
    }
    editor->GetEventSet()->setMutedState(false);
}

bool CAdapterListFile::OnPlayClick(SOUI::EventArgs* e) {
    Play(static_cast<size_t>(e->Sender()->GetUserData()));
    return true;
}

bool CAdapterListFile::OnEditClick(SOUI::EventArgs* e) {
    size_t index = static_cast<size_t>(e->Sender()->GetUserData());
    if (index < m_items.size() && RecommendHandler()) RecommendHandler()(index);
    return true;
}

bool CAdapterListFile::OnOperateClick(SOUI::EventArgs* e) {
    using namespace SOUI;
    auto* row = reinterpret_cast<SWindow*>(e->Sender()->GetUserData());
    if (!row) return true;
    size_t index = static_cast<size_t>(row->GetUserData());
    if (index >= m_items.size()) return true;
    e->Sender()->ReleaseCapture();
    SMenu menu;
    if (!menu.LoadMenu(L"SMENU:menu_file_operate")) return true;
    // The menu's context is "text", so these texts are translated there.
    menu.InsertMenu(UINT(-1), MF_BYPOSITION, kCmdRename, L"重命名", 0);
    menu.InsertMenu(UINT(-1), MF_BYPOSITION, kCmdLocation, L"文件位置", 1);
    menu.InsertMenu(UINT(-1), MF_BYPOSITION, kCmdDelete, L"删除", 2);
    QPoint at = QCursor::pos();
    HWND owner = row->GetContainer() ? row->GetContainer()->m_hWnd : 0;
    int cmd = static_cast<int>(menu.TrackPopupMenu(TPM_RETURNCMD, at.x(), at.y(), owner));
    if (cmd != 0) RunRowCommand(index, row, cmd);
    return true;
}

void CAdapterListFile::RunRowCommand(size_t index, SOUI::SWindow* row, int cmd) {
    if (index >= m_items.size() || !CheckFileExists(index)) return;
    switch (cmd) {
        case kCmdRename:
            if (auto* editor = row ? row->FindChildByName(L"txt_item_fileName") : nullptr) {
                m_items[index].editing = true;
                editor->EnableWindow(TRUE);
                editor->SetFocus();
            }
            break;
        case kCmdDelete: RemoveItem(index, true); break;
        case kCmdLocation: ShowInFolder(index); break;
        default: break;
    }
}

bool CAdapterListFile::OnNameEditState(SOUI::EventArgs* e) {
    auto* evt = static_cast<SOUI::SEvtEditStateChanged*>(e);
    size_t index = static_cast<size_t>(e->Sender()->GetUserData());
    if (index >= m_items.size()) return true;
    CRecFileItem& item = m_items[index];
    if (item.editing && !evt->bEditing) {
        std::wstring newName = e->Sender()->GetWindowText().c_str();
        Rename(item.path, newName, item);
        Save();
    }
    item.editing = evt->bEditing;
    if (!evt->bEditing) Refresh();
    return true;
}
