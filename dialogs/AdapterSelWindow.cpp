#include "dialogs/AdapterSelWindow.h"

#include <atomic>

#include "common/PathUtil.h"
#include "dialogs/TaskLoadingThumbnail.h"
#include "platform/soui/SWindow.h"
#include "uikit/SCtrlWndThumbnail.h"
#include "uikit/SCtrlWndicon.h"
#include "uikit/WindowBitmap.h"

using namespace SOUI;

namespace {
// Task names stay unique for the whole run.
std::atomic<unsigned> g_thumbnailCounter{0};
}  // namespace

CAdapterSelWindow::CAdapterSelWindow() { m_tasks.SetMaxActive(1); }

CAdapterSelWindow::~CAdapterSelWindow() { StopThumbnails(); }

std::wstring CAdapterSelWindow::WindowLabel(const CWindowInfo& w) {
    // Programs here mostly have no extension, and some windows' programs
    // cannot be read: no dot without an extension, no name part without a
    // name, so that no label starts with a stray "." or ". |".
    const std::wstring name = GetPathFileName(w.exePath, true);
    const size_t dot = name.rfind(L'.');
    const std::wstring stem = dot == std::wstring::npos ? name : name.substr(0, dot);
    const std::wstring ext = dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
    std::wstring program = ext.empty() ? stem : stem + L"." + ext;
    std::wstring label = program.empty() ? std::wstring() : program + L" | ";
    return label + w.title + L" | " + w.className;
}

void CAdapterSelWindow::StopThumbnails() { m_tasks.StopAll(true); }

void CAdapterSelWindow::Refresh(HWND notifyWnd) {
    std::vector<CWindowInfo>().swap(m_windows);
    EnumCaptureWindows(m_windows);
    m_windows.shrink_to_fit();
    // No task may outlive the pictures it draws into.
    StopThumbnails();
    m_thumbnails.clear();
    for (const CWindowInfo& w : m_windows) {
        auto picture = std::make_shared<CWindowBitmap>();
        m_thumbnails.push_back(picture);
        m_tasks.AddTask(std::to_wstring(++g_thumbnailCounter),
                        std::make_shared<CTaskLoadingThumbnail>(picture, notifyWnd, w.hwnd));
    }
    notifyDataSetChanged();
}

CWindowInfo CAdapterSelWindow::GetSelected() const {
    if (m_selected < 0 || m_selected >= int(m_windows.size())) return CWindowInfo();
    return m_windows[m_selected];
}

std::shared_ptr<CWindowBitmap> CAdapterSelWindow::GetThumbnail(int index) const {
    return index >= 0 && index < int(m_thumbnails.size()) ? m_thumbnails[index] : nullptr;
}

void CAdapterSelWindow::getView(int position, SWindow* pItem, pugi::xml_node) {
    if (!pItem || position < 0 || position >= int(m_windows.size())) return;
    const CWindowInfo& w = m_windows[position];
    const std::wstring label = WindowLabel(w);
    if (auto* thumb = pItem->FindChildByName2<SCtrlWndThumbnail>(L"img_window")) {
        thumb->SetHwnd(w.hwnd);
        thumb->SetCheck(position == m_selected);
        if (position < int(m_thumbnails.size())) thumb->SetBitmap(m_thumbnails[position]);
    }
    if (auto* icon = pItem->FindChildByName2<SCtrlWndicon>(L"icon_window")) icon->SetHwnd(w.hwnd);
    if (SWindow* text = pItem->FindChildByName(L"txt_window_name")) {
        text->SetWindowText(SStringW(label));
        text->SetToolTipText(SStringW(label));
    }
}
