#include "uikit/DlgFileSel.h"

#include "uikit/ModalWndStack.h"

CDlgFileSel::CDlgFileSel() = default;

void CDlgFileSel::AddFilter(const std::wstring& name, const std::wstring& pattern) {
    if (!pattern.empty()) m_fileTypes.emplace_back(name, pattern);
}

void CDlgFileSel::SetFileMustExist(bool b) { b ? m_options |= FOS_FILEMUSTEXIST : m_options &= ~FOS_FILEMUSTEXIST; }
void CDlgFileSel::SetMultiSelect(bool b) { b ? m_options |= FOS_ALLOWMULTISELECT : m_options &= ~FOS_ALLOWMULTISELECT; }
void CDlgFileSel::SetPickFolders(bool b) { b ? m_options |= FOS_PICKFOLDERS : m_options &= ~FOS_PICKFOLDERS; }

int CDlgFileSel::DoModal(SOUI::HWND owner) {
    SOUI::SFileOpenDialog dlg;
    dlg.SetMultiSelect(m_options & FOS_ALLOWMULTISELECT);
    dlg.SetFileMustExist(m_options & FOS_FILEMUSTEXIST);
    dlg.SetPickFolders(m_options & FOS_PICKFOLDERS);
    // A folder that does not exist is ignored: the dialog opens in its own place.
    dlg.SetFolder(m_folder);
    for (auto& [name, pattern] : m_fileTypes) dlg.AddFileType(name, pattern);
    m_cancelled = false;
    m_results.clear();
    m_shown = &dlg;
    CModalWndStack::Instance()->Push(this);
    bool accepted = dlg.Show(owner);
    CModalWndStack::Instance()->Remove(this);
    CModalWndStack::Instance()->HandBack(owner);
    m_shown = nullptr;
    if (m_cancelled || !accepted) return 100;
    for (const auto& r : dlg.GetResults()) {
        std::wstring name = r;
        size_t slash = name.rfind(L'/');
        m_folder = slash == std::wstring::npos ? name : name.substr(0, slash);
        m_results.push_back(name);
    }
    if (m_options & FOS_PICKFOLDERS)
        // "/" stays "/": the root is no empty path.
        for (auto& r : m_results)
            if (r.size() > 1 && r.back() == L'/') r.pop_back();
    return m_results.empty() ? 102 : 101;
}

int CDlgFileSel::CloseDialog() {
    if (m_shown) {
        m_cancelled = true;
        m_shown->Close();
    }
    return 100;
}
