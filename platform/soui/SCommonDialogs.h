#pragma once
// The desktop's common pickers for files and folders, colours and fonts, run
// in a nested loop over an owner window. Each has a window handle while it is
// shown (WM_CLOSE on it cancels it) and can be cancelled from outside with
// Close, so that the program's modal-window stack can end it. Qt's own
// (non-native) dialogs, so that closing them from outside always works.
#include "platform/soui/SString.h"
#include "platform/soui/SouiTypes.h"

#include <QFont>
#include <QPointer>

#include <array>
#include <utility>
#include <vector>

#include <QDialog>

namespace SOUI {

class SCommonDialogBase {
public:
    virtual ~SCommonDialogBase();
    // The handle of the shown dialog, 0 while none is shown.
    HWND GetHwnd() const { return m_hwnd; }
    bool IsShown() const { return m_hwnd != 0; }
    // Cancels the shown dialog (nothing when none is shown).
    void Close();
    // Tests and the stack reach the dialog widget while it is shown.
    QDialog* GetDialog() const { return m_dialog; }

protected:
    // Shows dlg over owner and runs until it finishes; true when accepted.
    bool Run(QDialog* dlg, HWND owner);
    QPointer<QDialog> m_dialog;
    HWND m_hwnd = 0;
    class Target;
};

class SFileOpenDialog : public SCommonDialogBase {
public:
    // pattern: "*.png;*.jpg", as the dialogs' callers write it.
    void AddFileType(const SStringW& name, const SStringW& pattern);
    void SetMultiSelect(bool b) { m_multi = b; }
    void SetFileMustExist(bool b) { m_mustExist = b; }
    void SetPickFolders(bool b) { m_folders = b; }
    void SetFolder(const SStringW& folder) { m_folder = folder; }
    // true when accepted with a choice; the chosen paths in the dialog's order.
    bool Show(HWND owner);
    const std::vector<SStringW>& GetResults() const { return m_results; }
    // The folder the dialog opens in for a wished folder: it, else the
    // nearest existing folder above it (the root aside), else the home folder.
    static QString StartFolder(const SStringW& folder);

private:
    std::vector<std::pair<SStringW, SStringW>> m_types;
    SStringW m_folder;
    bool m_multi = false, m_mustExist = true, m_folders = false;
    std::vector<SStringW> m_results;
};

class SColorDialog : public SCommonDialogBase {
public:
    // Kit order of the bytes: red in the low byte; alpha is ignored.
    void SetColor(COLORREF c) { m_color = c & 0x00FFFFFF; }
    COLORREF GetColor() const { return m_color; }
    void SetCustomColors(const std::array<COLORREF, 16>& c) { m_custom = c; }
    const std::array<COLORREF, 16>& GetCustomColors() const { return m_custom; }
    // Accepted: true, the colour and the custom colours updated.
    bool Show(HWND owner);

private:
    COLORREF m_color = 0;
    std::array<COLORREF, 16> m_custom{};
};

class SFontDialog : public SCommonDialogBase {
public:
    // The kit font string ("face:..,size:N,bold:1,italic:1 ...").
    void SetFontString(const SStringW& s) { m_font = s; }
    const SStringW& GetFontString() const { return m_font; }
    // The font it starts with, exactly (the string above is whole pixels).
    void SetFont(const QFont& f) { m_start = f, m_hasStart = true; }
    // The accepted font, exactly.
    const QFont& GetFont() const { return m_chosen; }
    bool Show(HWND owner);
    static SStringW FontToString(const QFont& f);

private:
    SStringW m_font;
    QFont m_start, m_chosen;
    bool m_hasStart = false;
};

}  // namespace SOUI
