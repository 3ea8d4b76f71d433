#include "platform/soui/SCommonDialogs.h"

#include "platform/soui/SApp.h"
#include "platform/soui/SAttr.h"
#include "platform/soui/SFocus.h"
#include "platform/soui/SHostWnd.h"
#include "platform/soui/SMessage.h"

#include <QColorDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>

namespace SOUI {

// The shown dialog's entry in the handle registry.
class SCommonDialogBase::Target : public IMsgTarget {
public:
    explicit Target(SCommonDialogBase* owner) : m_owner(owner) {}
    LRESULT DispatchMsg(UINT msg, WPARAM, LPARAM) override {
        if (msg == WM_CLOSE) m_owner->Close();
        return 0;
    }

private:
    SCommonDialogBase* m_owner;
};

SCommonDialogBase::~SCommonDialogBase() { Close(); }

void SCommonDialogBase::Close() {
    if (m_dialog) m_dialog->reject();
}

bool SCommonDialogBase::Run(QDialog* dlg, HWND owner) {
    SHostWnd* host = HostFromHandle(owner);
    QWidget* parent = host ? host->GetHostWidget() : nullptr;
    if (parent) {
        dlg->setParent(parent, dlg->windowFlags() | Qt::Dialog);
    }
    // Which windows are locked is the program's business, not Qt's modality.
    dlg->setWindowModality(Qt::NonModal);
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    Target target(this);
    m_dialog = dlg;
    m_hwnd = handles::Register(&target);
    QEventLoop loop;
    QObject::connect(dlg, &QDialog::finished, &loop, [&loop](int) { loop.quit(); });
    dlg->show();
    dlg->raise();
    // Not one of our hosts, but hints of the windows below it must go below it.
    if (auto* app = SApplication::getSingletonPtr()) app->ScheduleRestack();
    ActivateForInput(dlg);
    loop.exec(QEventLoop::DialogExec);
    handles::Unregister(m_hwnd);
    m_hwnd = 0;
    bool ok = dlg->result() == QDialog::Accepted;
    m_dialog = nullptr;
    return ok;
}

QString SFileOpenDialog::StartFolder(const SStringW& folder) {
    // Where the folder does not exist (yet), the nearest one above it that
    // does; never the program's working folder, which means nothing to the user.
    QString p = QDir::cleanPath(ToQString(folder));
    for (int i = 0; i < 64 && !folder.empty() && QDir::isAbsolutePath(p); ++i) {
        QFileInfo fi(p);
        if (fi.isDir()) return QDir(p).isRoot() ? QDir::homePath() : p;
        QString up = fi.absolutePath();
        if (up == p) break;
        p = up;
    }
    return QDir::homePath();
}

void SFileOpenDialog::AddFileType(const SStringW& name, const SStringW& pattern) {
    if (!pattern.empty()) m_types.emplace_back(name, pattern);
}

bool SFileOpenDialog::Show(HWND owner) {
    m_results.clear();
    QFileDialog dlg;
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    if (m_folders) {
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly, true);
    } else {
        dlg.setFileMode(m_multi ? QFileDialog::ExistingFiles
                                : (m_mustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile));
    }
    dlg.setDirectory(StartFolder(m_folder));
    QStringList filters;
    for (auto& [name, pattern] : m_types) {
        QString p = ToQString(pattern);
        p.replace(';', ' ');
        filters << ToQString(name) + " (" + p + ")";
    }
    if (!filters.isEmpty()) dlg.setNameFilters(filters);
    if (!Run(&dlg, owner)) return false;
    for (const QString& f : dlg.selectedFiles()) m_results.push_back(ToWString(f));
    return !m_results.empty();
}

bool SColorDialog::Show(HWND owner) {
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, KitColorToQColor(m_custom[size_t(i)] | 0xFF000000));
    QColorDialog dlg;
    dlg.setOption(QColorDialog::DontUseNativeDialog, true);
    dlg.setCurrentColor(KitColorToQColor(m_color | 0xFF000000));
    if (!Run(&dlg, owner)) return false;
    m_color = QColorToKit(dlg.selectedColor()) & 0x00FFFFFF;
    for (int i = 0; i < 16; ++i) m_custom[size_t(i)] = QColorToKit(QColorDialog::customColor(i)) & 0x00FFFFFF;
    return true;
}

SStringW SFontDialog::FontToString(const QFont& f) {
    SStringW s = L"face:" + ToWString(f.family());
    int px = f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    s += L",size:" + std::to_wstring(px);
    if (f.bold()) s += L",bold:1";
    if (f.italic()) s += L",italic:1";
    if (f.underline()) s += L",underline:1";
    if (f.strikeOut()) s += L",strike:1";
    return s;
}

bool SFontDialog::Show(HWND owner) {
    auto* app = SApplication::getSingletonPtr();
    QFont f = app ? app->GetDefFont() : QFont();
    if (m_hasStart)
        f = m_start;
    else if (!m_font.empty())
        ApplyFontString(f, m_font);
    QFontDialog dlg;
    dlg.setOption(QFontDialog::DontUseNativeDialog, true);
    dlg.setCurrentFont(f);
    if (!Run(&dlg, owner)) return false;
    m_chosen = dlg.selectedFont();
    m_font = FontToString(m_chosen);
    return true;
}

}  // namespace SOUI
