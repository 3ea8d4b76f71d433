#pragma once
// The window picker's list: the recordable windows, one thumbnail picture per
// window filled one after the other on a worker thread, and the chosen one.
#include <memory>
#include <vector>

#include "common/MgrThreadTask.h"
#include "modes/DisplayEnum.h"
#include "platform/soui/SAdapterBase.h"

namespace SOUI {
class CWindowBitmap;
}

class CAdapterSelWindow : public SOUI::TObjRefImpl<SOUI::LvAdatperImpl<SOUI::ILvAdapter>> {
public:
    CAdapterSelWindow();
    ~CAdapterSelWindow() override;

    int getCount() override { return int(m_windows.size()); }
    void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;

    // Lists the windows again and queues their thumbnails; the choice is kept.
    void Refresh(SOUI::HWND notifyWnd);
    // Stops the thumbnail tasks and waits for them.
    void StopThumbnails();
    // The chosen window; an empty record (no window) when none is chosen or
    // the list has become shorter than the choice.
    CWindowInfo GetSelected() const;
    void SetSelected(int index) { m_selected = index; }
    int GetSelectedIndex() const { return m_selected; }
    const std::vector<CWindowInfo>& GetWindows() const { return m_windows; }
    std::shared_ptr<SOUI::CWindowBitmap> GetThumbnail(int index) const;
    // "program.ext | title | class"; a lone dot when the program is unknown.
    static std::wstring WindowLabel(const CWindowInfo& w);
    void NotifyChanged() { notifyDataSetChanged(); }

private:
    CMgrThreadTask m_tasks{1};
    std::vector<std::shared_ptr<SOUI::CWindowBitmap>> m_thumbnails;
    std::vector<CWindowInfo> m_windows;
    int m_selected = -1;
};
