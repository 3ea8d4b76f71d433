#pragma once
// The list adapter of the stored scheduled recordings: one row per task in
// time order, with its name, time, mode, state and a remove button. It reads
// the manager on every row and keeps no copy of the tasks.
#include <functional>
#include <string>

#include "uikit/SMcAdapterBaseEx.h"

namespace SOUI {
class SWindow;
class EventArgs;
}  // namespace SOUI

namespace ombrilo::scheduler {

class CMgrRecTimer;
class CTimerDate;

class CAdpaterTimerTask : public SOUI::SMcAdapterBaseEx {
public:
    CAdpaterTimerTask() = default;
    void SetManager(CMgrRecTimer* mgr) { m_mgr = mgr; }
    CMgrRecTimer* GetManager() const { return m_mgr; }

    int getCount() override;
    void getView(int position, SOUI::SWindow* pItem, pugi::xml_node xmlTemplate) override;
    SOUI::SStringW GetColumnName(int iCol) const override;
    bool MoveSelection(int iTarget, const std::vector<int>& sel) override { return true; }

    bool OnBtnRemove(SOUI::EventArgs* e);

    // "Everyday hh:mm:ss-hh:mm:ss" for a daily window, else
    // "yyyy-mm-dd hh:mm:ss-hh:mm:ss".
    static std::wstring FormatWindow(const CTimerDate& date);

    // The refusal tip of a running task's row; the program's tip dialog over
    // the list's host unless a test puts its own in. Gets the owner window.
    using RefuseTipFn = std::function<void(SOUI::SWindow* list)>;
    static void SetRefuseTip(RefuseTipFn fn);

private:
    CMgrRecTimer* m_mgr = nullptr;
};

}  // namespace ombrilo::scheduler
